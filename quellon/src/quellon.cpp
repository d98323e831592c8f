/*
 * Starts and stops the application. The constructor brings up the engine, resources, audio, window
 * and menu in that order; a failure at most steps goes through failedStart, which logs and calls
 * shutDown. shutDown deletes whichever of game, menu and resources exist, saving settings before
 * resources goes. It then cleans up audio when a context exists and ends the process with the
 * given status. The destructor passes the status last stored by setExitStatus.
 */
#include "quellon/src/quellon.h"

#include "quellon/src/buildinfo.h"
#include "quellon/src/game.h"
#include "quellon/src/menu.h"
#include "quellon/src/resources.h"
#include "quellon/src/tuning.h"

#include "ravek/src/audio/core.h"
#include "ravek/src/debug.h"
#include "ravek/src/ravek.h"

#include <SDL/SDL.h>

namespace quellon {

namespace {

// Status the destructor hands to shutDown; 0 unless setExitStatus changed it.
int exitStatus = 0;

// The destructor's work, also done when the start-up fails: a half-built application is never
// deleted. Ends the process.
[[noreturn]] void shutDown(int status) {
    if (game) {
        delete game;
        game = nullptr;
    }
    if (menu) {
        delete menu;
        menu = nullptr;
    }
    if (resources) {
        // Settings live inside resources, so they are saved before it is deleted.
        resources->saveSettings();
        delete resources;
        resources = nullptr;
    }
    if (ravek::audio::context)
        ravek::audio::cleanUp();
    ravek::debug::debug(dbgGameCore, "Quitting Ravek.");
    ravek::quit(status);
}

[[noreturn]] void failedStart(char const* format, std::string const& message) {
    ravek::debug::critical(dbgGameCore, format, message.c_str());
    shutDown(1);
}

void setScreen() {
    Settings& settings = resources->settings;
    try {
        resources->setResolution(settings.xRes, settings.yRes, 32, settings.fullscreen);
        return;
    } catch (std::string const& message) {
        // The same settings would fail every start: a window of the default size is kept
        // instead.
        ravek::debug::warning(dbgGameCore,
                              "Could not set the video mode %dx%d%s (%s); trying 800x600 in a "
                              "window.",
                              settings.xRes, settings.yRes,
                              settings.fullscreen ? " in full screen" : "", message.c_str());
    }
    // These are written into the shared settings, so saveSettings at shutdown stores the fallback
    // and the next start opens in it.
    settings.xRes = 800;
    settings.yRes = 600;
    settings.fullscreen = false;
    try {
        resources->setResolution(settings.xRes, settings.yRes, 32, settings.fullscreen);
    } catch (std::string const& message) {
        // A second failure ends the process with status 1.
        failedStart("InitScreen() failed: %s\n", message);
    }
}

} // namespace

void setExitStatus(int status) {
    exitStatus = status;
}

Quellon::Quellon() {
    // Nulled before any step can fail, so shutDown skips what was never built.
    game = nullptr;
    resources = nullptr;
    maxFrameTime = static_cast<unsigned>(specs.maxFrameTime);
    // With the defaults 10 and 0, the minimum frame time is 10 ms.
    minFrameTime = static_cast<unsigned>(specs.minFrameTime - specs.frameCorrection);
    ravek::debug::setGroup(dbgGameCore, "quellon:core", ravek::debug::LEVEL_DEBUG);
    ravek::debug::setGroup(dbgGame, "quellon:game", ravek::debug::LEVEL_DEBUG);
    ravek::debug::setGroup(dbgResources, "quellon:resources", ravek::debug::LEVEL_DEBUG);
    ravek::debug::info(dbgGameCore, "Quellon version %s.", getFullVersion().c_str());

    try {
        ravek::init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK, true);
    } catch (std::string const& message) {
        failedStart("Init() failed: %s\n", message);
    }
    ravek::randomize();
    try {
        resources = new Resources;
    } catch (std::string const& message) {
        failedStart("Could not load resources: %s\n", message);
    }
    try {
        ravek::audio::init("", 44100);
    } catch (std::string const& message) {
        failedStart("Could not intialize ravek:audio: %s\n", message);
    }
    // SDL 1.2 takes the icon only before the first video mode.
    ravek::setWindowIcon(
        (dirManager.getSubDir(ravek::SYSDIR_DATA, "", false) + "images_gui/icon.png").c_str());
    // Runs after the icon is set; the video mode must exist before resources->init below.
    setScreen();
    ravek::setWindowCaption("Quellon");
    ravek::showCursor(false);
    try {
        resources->init();
    } catch (std::string const& message) {
        ravek::debug::error(dbgGameCore, "Could not initialize resources: %s", message.c_str());
        // Quits directly rather than through shutDown, so settings are not saved here.
        ravek::quit(1);
    }
    menu = new Menu;
    menu->activate();
    // The menu is created only once resources are initialized; its control queue is then shared
    // from resources.
    controlQueue = resources->controlQueue;
}

Quellon::~Quellon() {
    shutDown(exitStatus);
}

} // namespace quellon
