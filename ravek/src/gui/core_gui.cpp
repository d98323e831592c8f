// The GUI root: events, the GUI description and the bank generator.
#include "ravek/src/gui/core.h"

#include "ravek/src/debug.h"
#include "ravek/src/gfx/fonts.h"
#include "ravek/src/gfx/images.h"
#include "ravek/src/gfx/sprites.h"
#include "ravek/src/gui/containers.h"
#include "ravek/src/gui/lists.h"
#include "ravek/src/gui/slider.h"
#include "ravek/src/gui/standard.h"
#include "ravek/src/gui/styles.h"
#include "ravek/src/gui/text.h"
#include "ravek/src/ravek.h"
#include "ravek/src/xml.h"

#include <GL/gl.h>

#include <memory>

namespace ravek {
namespace gui {

// The last direction (-1, 0 or 1) reported for each pair of joystick and axis. An axis event
// reaches the focused widget only when its direction changes. A pair not seen before counts as 0,
// because the map fills in a zero entry.
std::map<std::pair<unsigned char, unsigned char>, short> axisTable;

GuiResourceBankGenerator resourceBankGenerator;

// Each call with "gui" allocates a new GUI. Any other bank type gives null, so other generators
// can handle it.
BasicResourceBank* GuiResourceBankGenerator::generateBank(std::string const& type) const {
    if (type == "gui")
        return new GUI;
    return nullptr;
}

namespace {

// Used by keyDelayOf and keyRepeatOf for a component that sits in no GUI, and as each GUI's
// starting values.
float const defaultKeyDelay = 300.0f;
float const defaultKeyRepeat = 30.0f;

// A new widget of that element name, or null.
Component* createWidget(std::string const& type) {
    // An element name that matches none of these gives null. getChildrenFromNode then skips it.
    // This lets style elements share the same child list, which readStyles reads on its own.
    if (type == "Pane")
        return new Pane;
    if (type == "InputCaptor")
        return new InputCaptor;
    if (type == "Label")
        return new Label;
    if (type == "Button")
        return new Button;
    if (type == "Checkbox")
        return new Checkbox;
    if (type == "DropdownList")
        return new DropdownList;
    if (type == "Textfield")
        return new Textfield;
    if (type == "Slider_int")
        return new Slider<int>;
    if (type == "Slider_float")
        return new Slider<float>;
    return nullptr;
}

// Keys for which a press that only restores the highlight stops there, instead of also acting on
// the restored widget.
bool showsFocusOnly(SDLKey key) {
    switch (key) {
    case SDLK_TAB:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        return true;
    default:
        return false;
    }
}

} // namespace

// A component that is not attached under a GUI gets the default delay.
float keyDelayOf(Component const* component) {
    GUI const* root = component->getRoot();
    return root ? root->getKeyDelay() : defaultKeyDelay;
}

float keyRepeatOf(Component const* component) {
    GUI const* root = component->getRoot();
    // The repeat read here is at least 1. For example, setKeyRepeat(300, 0) makes this return 1.0.
    float repeat = root ? root->getKeyRepeat() : defaultKeyRepeat;
    // NaN fails the comparison as well.
    return repeat >= 1.0f ? repeat : 1.0f;
}

// An absent attribute leaves trigger untouched. A present one sets it to null when there is no GUI
// or the name does not resolve. findTrigger throws a std::string if the manager is not set.
void readTrigger(xml::Node const* node, char const* attribute, GUI const* gui, Trigger*& trigger) {
    std::string const* value = node->getAttribute(attribute);
    if (!value)
        return;
    trigger = gui ? gui->findTrigger(*value) : nullptr;
}

// Null when there is no GUI, the GUI has no image bank, or the bank has no image of that name.
gfx::Image* findImage(GUI const* gui, std::string const& name) {
    gfx::ImageBank* bank = gui ? gui->getImages() : nullptr;
    if (!bank)
        return nullptr;
    auto it = bank->resources.find(name);
    return it == bank->resources.end() ? nullptr : it->second;
}

// Each known child is built depth first: its own attributes, then its children, then its
// neighbours, and only then is it attached to this. The unique_ptr deletes a widget whose reading
// throws, and lets go of it only when it is handed over.
void Component::getChildrenFromNode(xml::Node const* node, GUI* gui) {
    for (xml::Node const* child : node->children) {
        std::unique_ptr<Component> widget(createWidget(child->name));
        if (!widget)
            continue;
        widget->getSelfFromNode(child, gui);
        widget->getChildrenFromNode(child, gui);
        widget->recalcNeighbours();
        *this += widget.release();
    }
}

// GUI

GUI::GUI()
    : fonts(nullptr), images(nullptr), triggers(nullptr), styles(new StyleBank),
      mouseCursor(nullptr), mouseCaptured(nullptr), focused(this), focusBeforePointer(nullptr),
      active(false), keyDelay(defaultKeyDelay), keyRepeat(defaultKeyRepeat), callback(nullptr) {
    // The GUI starts hidden as well as inactive, with the focus on the root itself. setVisible and
    // setActive read where the pointer is when they turn it on.
    visible = false;
}

// fonts and images are looked up in the manager's banks and are not deleted here. Retired styles
// are freed only now, because widgets may still point to them.
GUI::~GUI() {
    delete styles;
    styles = nullptr;
    for (Style* style : retiredStyles)
        delete style;
    retiredStyles.clear();
    delete mouseCursor;
    mouseCursor = nullptr;
    // The widgets go with the component's destructor, which no longer sees a GUI above them.
}

// Both values are stored unchecked. keyRepeatOf raises a repeat below 1 when it reads it.
void GUI::setKeyRepeat(float delay, float repeat) {
    keyDelay = delay;
    keyRepeat = repeat;
}

void GUI::doMove() {
    if (callback)
        callback->onMove();
}

void GUI::doConfirm() {
    if (callback)
        callback->onConfirm();
}

// The name splits at its first dot. "player.jump" gives bank "player" and trigger "jump", and
// "a.b.c" gives bank "a" and trigger "b.c". A missing bank, or one that is not an InputEvaluator,
// gives null.
Trigger* GUI::findTrigger(std::string const& fullName) const {
    if (!manager) {
        debug::critical(dbgGui, "Manager not yet set!");
        throw std::string("Manager not yet set!");
    }
    size_t dot = fullName.find('.');
    if (dot == std::string::npos) {
        debug::critical(dbgGui, "Not a fully qualified trigger name.");
        return nullptr;
    }
    auto bank = manager->banks.find(fullName.substr(0, dot));
    if (bank == manager->banks.end())
        return nullptr;
    auto* evaluator = dynamic_cast<InputEvaluator*>(bank->second);
    if (!evaluator)
        return nullptr;
    auto trigger = evaluator->resources.find(fullName.substr(dot + 1));
    return trigger == evaluator->resources.end() ? nullptr : trigger->second;
}

// SDL counts y down from the top of the window, GL up from the bottom. With a 600-high screen,
// mouse y 0 becomes 600 and y 599 becomes 1.
basic_Vector2D<float> GUI::mousePoint(int mouseX, int mouseY) {
    return basic_Vector2D<float>(static_cast<float>(mouseX),
                                 vpScreen.height - static_cast<float>(mouseY));
}

// Drawing

void GUI::draw() {
    // All GL state is saved, so the blending and disabled depth test used by the GUI end with
    // glPopAttrib. They do not carry into later rendering.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    currentPos = basic_Vector2D<float>(0.0f, 0.0f);
    Component::draw();
    glPopAttrib();
}

void GUI::drawSelfPost() {
    if (!mouseCursor || !mouseCursor->visible)
        return;
    // The cursor's image is read before it is loaded, so its size is taken again here: the
    // hot spot would be off by the image's height otherwise.
    if (auto* sprite = dynamic_cast<sprites::ImageSprite*>(mouseCursor))
        sprite->getImageData();
    mouseCursor->draw();
}

// Events

bool GUI::evaluate(SDL_Event const& event, ControlQueue* queue) {
    // onInput fires only for events the GUI consumed.
    bool consumed = evaluateEvent(event, queue);
    if (consumed && callback)
        callback->onInput();
    return consumed;
}

bool GUI::evaluateEvent(SDL_Event const& event, ControlQueue* queue) {
    // An inactive GUI consumes nothing, so every event stays free for other handlers.
    if (!active)
        return false;
    Component* target = GUI::focused;
    switch (event.type) {
    case SDL_KEYDOWN:
        // When the pointer has left the focus on something unfocusable, the first key press puts
        // the highlight back on the widget found by focusToRestore. It reports this as a move.
        if (Component* restored = focusToRestore()) {
            restored->setFocused(true);
            doMove();
            // Keys that would act on what is highlighted only show it again: with nothing
            // highlighted, Return must not press a button the player no longer sees. A widget
            // alone in its panel (the name field) is the only one a key can mean.
            if (showsFocusOnly(event.key.keysym.sym) && restored->parent &&
                offersFocus(restored->parent, restored))
                return true;
            // Otherwise the key acts on the restored widget.
            target = restored;
        }
        return target && target->keyDown(queue, event.key.keysym.sym, event.key.keysym.mod,
                                         event.key.keysym.unicode);
    case SDL_KEYUP:
        return target && target->keyUp(queue, event.key.keysym.sym, event.key.keysym.mod,
                                       event.key.keysym.unicode);
    case SDL_JOYBUTTONDOWN:
        return target && target->joyButtonDown(queue, event.jbutton.which, event.jbutton.button);
    case SDL_JOYBUTTONUP:
        return target && target->joyButtonUp(queue, event.jbutton.which, event.jbutton.button);
    case SDL_JOYAXISMOTION: {
        // A dead zone of ±16000 around the centre. A value of 20000 gives 1 and -500 gives 0.
        // Holding the stick over sends one event, and returning it to the centre sends one with 0.
        short value = event.jaxis.value > 16000 ? 1 : event.jaxis.value < -16000 ? -1 : 0;
        short& last = axisTable[std::make_pair(event.jaxis.which, event.jaxis.axis)];
        if (last == value)
            return false;
        last = value;
        return target && target->joyAxisMotion(queue, event.jaxis.which, event.jaxis.axis, value);
    }
    case SDL_MOUSEMOTION:
        // A motion to where the pointer already was is no move (SDL 2 reports one when a
        // window is restored): the highlight the keys left stays where it is.
        if (mouseCursor && mouseCursor->position == pointerPoint(event.motion.x, event.motion.y))
            return false;
        return evaluateMouseMotion(event.motion.x, event.motion.y, queue);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        basic_Vector2D<float> p = pointerPoint(event.button.x, event.button.y);
        if (mouseCursor)
            mouseCursor->position = p;
        // While a widget holds the capture, every button event goes to it wherever the pointer is.
        if (mouseCaptured) {
            target = mouseCaptured;
        } else {
            // A press acts where the pointer is, whatever the keys highlighted since it came
            // to rest there, and on nothing where no widget is.
            target = find(p);
            if (target != GUI::focused)
                hover(target, p, queue);
        }
        // A press where no widget is still counts as consumed.
        if (!target)
            return true;
        // Adding x and y back undoes pointerPoint's subtraction, so getRelativeCoordinates
        // receives an absolute point.
        basic_Vector2D<float> point =
            target->getRelativeCoordinates(basic_Vector2D<float>(p.x + x, p.y + y));
        if (event.type == SDL_MOUSEBUTTONDOWN)
            target->mouseDown(queue, point, event.button.button);
        else
            target->mouseUp(queue, point, event.button.button);
        return true;
    }
    default:
        return false;
    }
}

// Gives focusBeforePointer only while the focus sits on an unfocusable component. The remembered
// widget's ancestors must all be enabled, and its chain must end at this GUI. A widget since taken
// out of the tree gives null.
Component* GUI::focusToRestore() const {
    if (!focusBeforePointer || !GUI::focused || GUI::focused->focusable)
        return nullptr;
    Component const* c = focusBeforePointer;
    for (; c->parent; c = c->parent)
        if (!c->isEnabled())
            return nullptr;
    return c == this ? focusBeforePointer : nullptr;
}

// The point is relative to the GUI and held inside it. With the GUI at x 100 and width 200, mouse
// x 50 gives 0 (not -50), and mouse x 400 gives 199.
basic_Vector2D<float> GUI::pointerPoint(int mouseX, int mouseY) const {
    // One conversion from the mouse's window point serves the cursor, hit testing and every
    // component's own coordinates, for motion and clicks alike.
    basic_Vector2D<float> absolute = mousePoint(mouseX, mouseY);
    return basic_Vector2D<float>(clamp(absolute.x - x, 0.0f, width - 1.0f),
                                 clamp(absolute.y - y, 0.0f, height - 1.0f));
}

// Returns false when SDL video is not initialised and leaves the coordinates as they were.
bool GUI::pointerPosition(int& mouseX, int& mouseY) const {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_GetMouseState(&mouseX, &mouseY);
    return true;
}

void GUI::takePointer() {
    // Motion while the GUI was inactive or hidden went elsewhere: the cursor is drawn, and
    // clicks are found, where the pointer really is.
    int mouseX = 0, mouseY = 0;
    if (mouseCursor && pointerPosition(mouseX, mouseY))
        mouseCursor->position = pointerPoint(mouseX, mouseY);
}

// An inactive GUI only places the cursor. An active one runs the full motion handling, with hover
// and capture, even if the pointer has not moved.
void GUI::followPointer(ControlQueue* queue) {
    int mouseX = 0, mouseY = 0;
    if (!active)
        takePointer();
    else if (pointerPosition(mouseX, mouseY))
        evaluateMouseMotion(mouseX, mouseY, queue);
}

// The focus and focusBeforePointer are saved first and put back after the cancel. The capture is
// cleared before that, so the highlight ends as it was before the press.
void GUI::callOffPress() {
    Component* captured = mouseCaptured;
    if (!captured)
        return;
    Component* focus = GUI::focused;
    Component* before = focusBeforePointer;
    // Nothing inside holds the focus: a button or checkbox released so does not click.
    setFocused(true);
    // Without a cursor the press is cancelled at the origin.
    basic_Vector2D<float> p = mouseCursor ? mouseCursor->position : basic_Vector2D<float>();
    captured->cancelPress(
        captured->getRelativeCoordinates(basic_Vector2D<float>(p.x + x, p.y + y)));
    mouseCaptured = nullptr;
    if (focus)
        focus->setFocused(true);
    focusBeforePointer = before;
}

void GUI::setVisible(bool on) {
    // The pointer is read only when a hidden GUI becomes visible.
    if (on && !visible)
        takePointer();
    Component::setVisible(on);
}

void GUI::setActive(bool on) {
    if (on && !active)
        takePointer();
    // A press in progress is cancelled while the GUI is still active, before the flag drops.
    if (!on)
        callOffPress();
    active = on;
}

// If the pointer moves from button A to a label, then to a pane, focusBeforePointer holds A both
// times. Moving on to button B clears it. With no widget hit, the current one gets leave but keeps
// the focus.
void GUI::hover(Component* hit, basic_Vector2D<float> const& p, ControlQueue* queue) {
    Component* current = GUI::focused;
    if (current)
        current->leave(queue, p);
    if (hit) {
        Component* before = current && current->focusable ? current : focusBeforePointer;
        hit->enter(queue, p);
        hit->setFocused(true);
        focusBeforePointer = hit->focusable ? nullptr : before;
    }
}

bool GUI::evaluateMouseMotion(int mouseX, int mouseY, ControlQueue* queue) {
    // Without a cursor the motion is consumed but changes nothing.
    if (!mouseCursor)
        return true;
    basic_Vector2D<float> p = pointerPoint(mouseX, mouseY);
    basic_Vector2D<float> absolute(p.x + x, p.y + y);
    mouseCursor->position = p;
    Component* hit = find(p);
    Component* captured = mouseCaptured;
    Component* current = GUI::focused;
    // Without a capture, motion inside the same widget becomes mouseMove in its own coordinates,
    // and any other target becomes a hover.
    if (!captured) {
        if (hit == current) {
            if (current)
                current->mouseMove(queue, current->getRelativeCoordinates(absolute));
        } else {
            hover(hit, p, queue);
        }
        return true;
    }
    basic_Vector2D<float> local = captured->getRelativeCoordinates(absolute);
    // The captured widget receives every motion. Leaving it hands the focus to the root and
    // remembers it for a key to restore. Coming back enters it again. Motion outside, once it has
    // left, still goes to it.
    if (hit == captured) {
        if (captured->isFocused()) {
            captured->mouseMove(queue, local);
        } else {
            captured->enter(queue, local);
            captured->setFocused(true);
        }
    } else if (captured->isFocused()) {
        captured->leave(queue, local);
        setFocused(true);
        if (captured->focusable)
            focusBeforePointer = captured;
    } else {
        captured->mouseMove(queue, local);
    }
    return true;
}

// Reading

void GUI::getFromNode(xml::Node const* node, std::string const&) {
    // The styles are read with the root's own attributes, so they are in the bank before any child
    // widget is read.
    getSelfFromNode(node, this);
    getChildrenFromNode(node, this);
    recalcNeighbours();
}

void GUI::getSelfFromNode(xml::Node const* node, GUI* gui) {
    // A null gui means the root reads for itself.
    if (!gui)
        gui = this;
    // Banks resolve only with a manager. A missing name, or a bank of another type, leaves the
    // pointer null.
    if (manager) {
        if (std::string const* bankName = node->getAttribute("fonts")) {
            auto it = manager->banks.find(*bankName);
            fonts = it == manager->banks.end() ? nullptr
                                               : dynamic_cast<ravek::fonts::FontBank*>(it->second);
        }
        if (std::string const* bankName = node->getAttribute("images")) {
            auto it = manager->banks.find(*bankName);
            images =
                it == manager->banks.end() ? nullptr : dynamic_cast<gfx::ImageBank*>(it->second);
        }
    }
    Component::getSelfFromNode(node, gui);
    readStyles(node, gui);
    if (std::string const* cursorName = node->getAttribute("cursor")) {
        delete mouseCursor;
        mouseCursor = nullptr;
        // The old cursor is deleted first. The image is null when the name is unknown or the image
        // is not a single texture. The sprite starts at the GUI's centre.
        auto* image = dynamic_cast<gfx::SingleTextureImage*>(findImage(this, *cursorName));
        mouseCursor = new sprites::ImageSprite(basic_Vector2D<float>(width / 2.0f, height / 2.0f),
                                               true, image);
    }
}

void GUI::readStyles(xml::Node const* node, GUI* gui) {
    for (xml::Node const* child : node->children) {
        // A later style with a name already in the bank replaces the earlier one. The replaced
        // style is retired, not deleted, and its bank is cleared. The unique_ptr deletes a style
        // whose reading throws.
        std::unique_ptr<Style> style(createStyle(child->name));
        if (!style)
            continue;
        style->getFromNode(child, gui);
        auto old = styles->resources.find(style->name);
        if (old != styles->resources.end()) {
            // Earlier widgets and styles may point to it: it lives on until the GUI goes.
            Style* replaced = old->second;
            styles->resources.erase(old);
            replaced->bank = nullptr;
            retiredStyles.push_back(replaced);
        }
        Style* stored = style.release();
        stored->bank = styles;
        styles->resources[stored->name] = stored;
    }
}

} // namespace gui
} // namespace ravek
