/*
 * Reads XML files into a tree of Nodes through expat, writes such trees back out, and runs loop
 * elements whose variable is substituted into attribute text. readFile hands the whole file to
 * expat, whose callbacks parseStart and parseEnd track nesting depth and forward each element
 * through xmlStart and xmlEnd to an XMLHandler. Those two turn non-ASCII names and attributes from
 * UTF-8 into Latin-1 first. DOMXMLHandler links each new Node under the one still open. Anything a
 * callback raises is parked in a Parse record and thrown only after the parser is freed. runLoop
 * checks a loop element, charges outermost loops against a shared work budget, and runs the body
 * once per value while its LoopData sits in the list that substituteLoops reads.
 */
#include "ravek/src/xml.h"

#include "ravek/src/debug.h"
#include "ravek/src/tools.h"

// Debian's expat is built with DTD support; its header declares the entity limits only then.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravek {
namespace xml {

// Element and attribute names of a loop, read by readLoop and by bodyWork when it sizes a loop's
// body.
char const* const XML_LOOP = "loop";
char const* const XML_LOOP_VAR = "var";
char const* const XML_LOOP_FROM = "from";
char const* const XML_LOOP_TO = "to";
char const* const XML_LOOP_STEP = "step";
char const* const XML_LOOP_DIGITS = "digits";

namespace {

// Expat 2.9 counts lines in 64 bits and deprecates the older call.
unsigned long lineNumber(XML_Parser parser) {
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
    return static_cast<unsigned long>(XML_GetCurrentLineNumber64(parser));
#else
    return XML_GetCurrentLineNumber(parser);
#endif
}

// An empty string counts as ASCII; xmlStart and xmlEnd use this test to pass expat's text through
// unconverted.
bool isAscii(char const* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

// expat hands back UTF-8; the system's texts are Latin-1.
std::string utf8ToLatin1(char const* text) {
    std::string out;
    auto const* s = reinterpret_cast<unsigned char const*>(text);
    while (*s) {
        unsigned c = *s;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++s;
            continue;
        }
        // The lead byte gives the count of continuation bytes: 0xC0 and up one, 0xE0 and up two,
        // 0xF0 and up three, and a byte from 0x80 to 0xBF none.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: with one extra byte the mask is 0x1F, so 0xC3 0xA9
        // gives (3 << 6) | 0x29 = 0xE9.
        unsigned code = c & (0x3F >> extra);
        ++s;
        // Stops at a byte that is not a continuation, which is then read as the next character, so
        // a cut sequence never swallows what follows.
        for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s)
            code = (code << 6) | (*s & 0x3F);
        // Code points above 0xFF have no Latin-1 byte: 0xE2 0x82 0xAC gives 0x20AC and becomes
        // '?'.
        out += code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return out;
}

} // namespace

Node::Node() : parent(nullptr) {}

// Attributes come as expat's null-terminated array of alternating names and values; a final name
// with no value is dropped.
Node::Node(char const* name, char const** attributes) : parent(nullptr), name(name ? name : "") {
    if (!attributes)
        return;
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) {
        auto added = this->attributes.emplace(attributes[i], attributes[i + 1]);
        // emplace leaves an existing entry alone, so a repeated name is overwritten here and the
        // last value wins.
        if (!added.second)
            added.first->second = attributes[i + 1];
    }
}

Node::~Node() {
    // Unlinks from the parent first so the parent's list never keeps a pointer to a deleted node.
    if (parent)
        *parent -= this;
    // One flat list of everything below, so that no depth can overflow the stack; each element
    // is detached before it is deleted and so finds neither parent nor children.
    std::list<Node*> pending;
    pending.splice(pending.end(), children);
    while (!pending.empty()) {
        Node* node = pending.front();
        pending.pop_front();
        // Grandchildren join the queue before their parent is deleted, so the subtree is freed
        // level by level.
        pending.splice(pending.end(), node->children);
        node->parent = nullptr;
        delete node;
    }
}

// A node is in at most one list: an existing parent loses it first, and re-adding a child to its
// own parent moves it to the end. The parent's destructor then deletes it.
void Node::operator+=(Node* child) {
    if (!child)
        return;
    if (child->parent)
        *child->parent -= child;
    children.push_back(child);
    child->parent = this;
}

// Removes the pointer from the list; the parent link is cleared only if it names this node. The
// node is no longer deleted with this one.
void Node::operator-=(Node* child) {
    if (!child)
        return;
    children.remove(child);
    if (child->parent == this)
        child->parent = nullptr;
}

// Null when absent, which lets callers tell a missing attribute from an empty one.
std::string const* Node::getAttribute(std::string const& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

std::string Node::getAttribute(std::string const& name, std::string const& def) const {
    std::string const* value = getAttribute(name);
    return value ? *value : def;
}

bool Node::getAttributeBool(std::string const& name, bool def) const {
    std::string const* value = getAttribute(name);
    if (!value)
        return def;
    // Only these three spellings are true, case-sensitively; any other present value, such as
    // "TRUE" or "yes", gives false rather than def.
    return *value == "1" || *value == "t" || *value == "true";
}

long Node::getAttributeLong(std::string const& name, long def) const {
    std::string const* value = getAttribute(name);
    // Base 0 lets strtol take decimal, 0x hex and leading-0 octal, so "010" reads as 8; text with
    // no number gives 0 and not def.
    return value ? std::strtol(value->c_str(), nullptr, 0) : def;
}

float Node::getAttributeFloat(std::string const& name, float def) const {
    std::string const* value = getAttribute(name);
    // Unparsable text gives 0 rather than def; the double is narrowed to float.
    return value ? static_cast<float>(std::strtod(value->c_str(), nullptr)) : def;
}

// Creates an empty attribute for a missing name, so presence must be tested with getAttribute.
std::string& Node::operator[](std::string const& name) {
    return attributes[name];
}

void Node::setAttributeBool(std::string const& name, bool value) {
    attributes[name] = value ? "true" : "false";
}

void Node::setAttributeLong(std::string const& name, long value) {
    attributes[name] = toStr<long>(value);
}

void Node::setAttributeFloat(std::string const& name, float value) {
    attributes[name] = toStr<float>(value);
}

// Builds the element and its subtree as indented text: a node "a" with one child "b" at depth 0
// gives "<a>\n <b/>\n</a>\n".
std::string Node::toString(int depth) const {
    std::string out;
    // Indentation is the level in spaces, clamped to 0..MAX_DEPTH.
    auto indent = [&](int level) { out.append(std::min(std::max(level, 0), MAX_DEPTH), ' '); };
    // Writes the start tag; true when the element has children, whose end tag comes later.
    auto open = [&](Node const* node, int level) {
        indent(level);
        out += "<" + node->name;
        for (auto const& attribute : node->attributes)
            out += " " + attribute.first + "=\"" + encode(attribute.second) + "\"";
        out += node->children.empty() ? "/>\n" : ">\n";
        return !node->children.empty();
    };
    struct Open {
        Node const* node;
        int level;
        // The next child to write; reaching the end means the end tag is due.
        std::list<Node*>::const_iterator next;
    };
    // An explicit stack: a tree built in memory may be deeper than any read one.
    std::vector<Open> stack;
    // A childless node writes only its self-closing tag and the loop below never runs.
    if (open(this, depth))
        stack.push_back({this, depth, children.begin()});
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.node->children.end()) {
            indent(top.level);
            out += "</" + top.node->name + ">\n";
            stack.pop_back();
            continue;
        }
        Node const* child = *top.next++;
        // Levels stop growing at MAX_DEPTH, so deeper parts share that indentation.
        int level = top.level < MAX_DEPTH ? top.level + 1 : top.level;
        if (open(child, level))
            stack.push_back({child, level, child->children.begin()});
    }
    return out;
}

bool Node::saveXML(char const* filename) const {
    std::string target = filename ? filename : "";
    // The declared ISO-8859-1 matches the Latin-1 text the reader produces.
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n" + toString(0);
    // The text goes to a temporary file beside the target and is renamed over it only after a full
    // write, flush and fsync, so a failed save leaves any old file as it was.
    std::string tempName = target + ".XXXXXX";
    // mkstemp overwrites the six Xs in place, so it needs a writable, null-terminated copy of the
    // name.
    std::vector<char> pattern(tempName.begin(), tempName.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        debug::error(dbgXml, "Could not write XML file \"%s\": %s", target.c_str(),
                     std::strerror(errno));
        return false;
    }
    // umask can only be read by setting it, so it is set to 0 and restored at once; mkstemp
    // creates mode 0600, and fchmod gives the usual 0666 less the mask, e.g. 0644 under 022.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "w");
    if (!file) {
        int err = errno;
        // fdopen failed, so the descriptor is still ours to close; after success fclose closes it.
        close(fd);
        unlink(pattern.data());
        debug::error(dbgXml, "Could not write XML file \"%s\": %s", target.c_str(),
                     std::strerror(err));
        return false;
    }
    bool ok = true;
    int err = 0;
    // Keeps the errno of the first failing step only; later steps still run so the stream is
    // always closed.
    auto check = [&](bool success) {
        if (ok && !success) {
            ok = false;
            err = errno;
        }
    };
    check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
    check(std::fflush(file) == 0);
    check(fsync(fileno(file)) == 0);
    check(std::fclose(file) == 0);
    // Renaming is skipped after any failure, so a partly written file never replaces the target.
    if (ok)
        check(std::rename(pattern.data(), target.c_str()) == 0);
    if (!ok) {
        unlink(pattern.data());
        debug::error(dbgXml, "Could not write XML file \"%s\": %s", target.c_str(),
                     std::strerror(err));
    }
    return ok;
}

void XMLHandler::startElement(char const*, char const**) {}

void XMLHandler::endElement(char const*) {}

// The first element becomes root; each new node becomes current, and endElement steps back to its
// parent, reaching null once the root closes.
void DOMXMLHandler::startElement(char const* name, char const** attributes) {
    Node* node = new Node(name, attributes);
    if (!root)
        root = node;
    else if (current)
        *current += node;
    current = node;
}

void DOMXMLHandler::endElement(char const*) {
    if (current)
        current = current->parent;
}

// When the name and every attribute are ASCII, expat's pointers go straight through; otherwise
// each is converted into strings that live until the handler returns.
void xmlStart(void* userData, char const* name, char const** attributes) {
    auto* handler = static_cast<XMLHandler*>(userData);
    bool plain = isAscii(name);
    for (int i = 0; plain && attributes && attributes[i]; ++i)
        plain = isAscii(attributes[i]);
    if (plain) {
        handler->startElement(name, attributes);
        return;
    }
    std::string convertedName = utf8ToLatin1(name);
    std::vector<std::string> texts;
    for (int i = 0; attributes && attributes[i]; ++i)
        texts.push_back(utf8ToLatin1(attributes[i]));
    // Pointers are taken only after texts stops growing: reallocation would move short strings and
    // leave earlier c_str pointers dangling.
    std::vector<char const*> converted;
    for (std::string const& text : texts)
        converted.push_back(text.c_str());
    converted.push_back(nullptr);
    handler->startElement(convertedName.c_str(), converted.data());
}

void xmlEnd(void* userData, char const* name) {
    auto* handler = static_cast<XMLHandler*>(userData);
    if (isAscii(name))
        handler->endElement(name);
    else
        handler->endElement(utf8ToLatin1(name).c_str());
}

namespace {

// What the parser's callbacks share while one file is read.
struct Parse {
    XML_Parser parser;
    XMLHandler* handler;
    // Refers to readFile's argument, which outlives the parse.
    std::string const& filename;
    // Current nesting: raised by parseStart before its limit check, lowered by parseEnd.
    int depth;
    // Set when a callback stopped the parser: the text to throw, or what the handler threw.
    std::string error;
    std::exception_ptr thrown;

    // Once stopped, callbacks expat still delivers do nothing.
    bool stopped() const { return !error.empty() || thrown; }
    // XML_FALSE aborts rather than suspends, so the running parse call returns an error.
    void stop() { XML_StopParser(parser, XML_FALSE); }
    // Nothing may unwind through expat's C frames: what the handler throws waits for readFile.
    template <typename F>
    void guarded(F const& call) {
        try {
            call();
        } catch (std::bad_alloc const&) {
            // Turned into a string because loadXML frees the partial tree only for string
            // exceptions.
            error = "Out of memory reading XML file \"" + filename + "\"";
            stop();
        } catch (...) {
            thrown = std::current_exception();
            stop();
        }
    }
};

void parseStart(void* userData, char const* name, char const** attributes) {
    auto* parse = static_cast<Parse*>(userData);
    if (parse->stopped())
        return;
    // The element that would open level MAX_DEPTH + 1 stops the parse before the handler sees it.
    if (++parse->depth > MAX_DEPTH) {
        parse->error = "\"" + parse->filename + "\": elements nested deeper than " +
                       toStr<int>(MAX_DEPTH) + " levels at line " +
                       toStr<unsigned long>(lineNumber(parse->parser));
        parse->stop();
        return;
    }
    parse->guarded([&] { xmlStart(parse->handler, name, attributes); });
}

void parseEnd(void* userData, char const* name) {
    auto* parse = static_cast<Parse*>(userData);
    if (parse->stopped())
        return;
    --parse->depth;
    parse->guarded([&] { xmlEnd(parse->handler, name); });
}

// Reads up to `size` bytes, fewer only at the end of the file.
size_t readFully(int fd, char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t count = read(fd, buffer + done, size - done);
        // A read cut short by a signal is retried instead of ending the file early.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw std::string("Error reading XML file");
        if (count == 0)
            break;
        done += static_cast<size_t>(count);
    }
    return done;
}

// Closes the descriptor on every exit from readFile, including throws.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

void XMLReader::readFile(std::string const& filename) {
    OpenFile file{open(filename.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        throw std::string("Could not open XML file \"") + filename + "\"";
    auto tooLarge = [&] {
        return "XML file \"" + filename + "\" is larger than " + toStr<long>(MAX_FILE_SIZE >> 20) +
               " MiB";
    };
    struct stat status;
    size_t expected = 0;
    // Only a regular file's size is trusted; for pipes and the like expected stays 0 and
    // everything is read into rest.
    if (fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (status.st_size > MAX_FILE_SIZE)
            throw tooLarge();
        expected = static_cast<size_t>(status.st_size);
    }

    // The parser is freed on every throw below.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner(XML_ParserCreate(nullptr),
                                                                  XML_ParserFree);
    XML_Parser parser = owner.get();
    if (!parser)
        throw std::string("Out of memory");
    Parse parse{parser, handler, filename, 0, std::string(), nullptr};
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, parseStart, parseEnd);
    // No description needs entities; one that expands them far beyond its own size is refused.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 1 << 20);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 4.0f);

    // A regular file goes straight into the parser's own buffer, allocated once: growing a copy
    // block by block, which expat then copies again, cost more than the parse (large mallocs,
    // page faults and trimming).
    size_t head = 0;
    if (expected > 0) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(expected));
        if (!buffer)
            throw std::string("Out of memory");
        // head may fall short of expected if the file shrank since fstat.
        head = readFully(file.fd, static_cast<char*>(buffer), expected);
    }
    // What the size did not announce: the whole of a file that is not regular, or what a file
    // gained since.
    std::string rest;
    char block[65536];
    for (size_t count; (count = readFully(file.fd, block, sizeof block)) > 0;) {
        // The limit counts head and rest together, so a file that grows past it while being read
        // is refused.
        if (head + rest.size() + count > static_cast<size_t>(MAX_FILE_SIZE))
            throw tooLarge();
        rest.append(block, count);
    }
    // An empty file has no tree.
    if (head == 0 && rest.empty())
        return;

    // All of the file is read before parsing starts: expat scans an unfinished token again for
    // every piece it is given, which makes long attribute values quadratic in pieces. The final
    // flag makes a document that stops early an error.
    bool failed = false;
    // This is the final piece only when nothing followed the announced size.
    if (head > 0)
        failed = XML_ParseBuffer(parser, static_cast<int>(head), rest.empty()) == XML_STATUS_ERROR;
    if (!failed && !rest.empty())
        failed =
            XML_Parse(parser, rest.data(), static_cast<int>(rest.size()), 1) == XML_STATUS_ERROR;
    std::string message;
    // Built now because the error code and line live in the parser freed below.
    if (failed)
        message = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                  toStr<unsigned long>(lineNumber(parser));
    // Freed before any throw; the handler's exception comes first, then a callback's message, and
    // only then expat's error, because a stopped parse also reports failure.
    owner.reset();
    if (parse.thrown)
        std::rethrow_exception(parse.thrown);
    if (!parse.error.empty())
        throw parse.error;
    if (failed)
        throw message;
}

// An empty file starts no element, so the result is null; the caller owns a returned tree.
Node* loadXML(char const* filename) {
    DOMXMLHandler handler;
    XMLReader reader(&handler);
    try {
        reader.readFile(filename ? filename : "");
    } catch (std::string const& message) {
        // Deleting the root frees every node, since each was linked under it.
        delete handler.root;
        throw;
    }
    return handler.root;
}

// Quotes, angle brackets and ampersands become entities, and tab, newline and carriage return
// become character references so attribute values keep them when read back.
std::string encode(std::string const& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // The cast keeps Latin-1 bytes from 0x80 up; other control bytes below 0x20 are
            // dropped.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
    }
    return out;
}

LoopData::LoopData(std::string name, int from, int to, int step, int digits)
    : name(name), current(from), end(to), step(step), digits(digits) {}

LoopData::LoopData() : current(0), end(0), step(1), digits(0) {}

// The sum is widened to long before comparing; from 1 to 10 step 4 gives 1, 5, 9, then 13 passes
// 10 and the loop ends.
bool LoopData::advance() {
    if (current == end || step == 0)
        return false;
    long next = static_cast<long>(current) + step;
    if ((step > 0 && next > end) || (step < 0 && next < end))
        return false;
    current = static_cast<int>(next);
    return true;
}

std::string LoopData::getString() const {
    return toStr(current, digits, '0');
}

// Replaces "[name]" with each loop's current value in list order, so text inserted for one loop
// can match a later loop's key: with i at 2, "a[i]b[i]" becomes "a2b2".
std::string substituteLoops(std::string text, LoopList const& loops) {
    for (LoopData const* loop : loops) {
        std::string key = "[" + loop->name + "]";
        std::string value = loop->getString();
        // One pass into a new text: replacing in place moves the rest once per occurrence.
        std::string out;
        size_t done = 0;
        for (size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, done)) {
            out.append(text, done, pos - done);
            out += value;
            done = pos + key.size();
        }
        // No occurrence: text is kept as it is and out is discarded.
        if (done == 0)
            continue;
        out.append(text, done, std::string::npos);
        text.swap(out);
    }
    return text;
}

namespace {

struct LoopRange {
    std::string const* var;
    // Held as long so values outside int can be found before they are narrowed.
    long from, to, step, digits;
};

enum LoopFault { loopValid, loopNoVar, loopOutOfRange, loopStepZero, loopEmpty };

LoopFault readLoop(Node const* loop, LoopRange* range) {
    range->var = loop->getAttribute(XML_LOOP_VAR);
    if (!range->var)
        return loopNoVar;
    range->from = loop->getAttributeLong(XML_LOOP_FROM, 0);
    range->to = loop->getAttributeLong(XML_LOOP_TO, 0);
    range->step = loop->getAttributeLong(XML_LOOP_STEP, 1);
    range->digits = loop->getAttributeLong(XML_LOOP_DIGITS, 0);
    auto outsideInt = [](long v) { return v < INT_MIN || v > INT_MAX; };
    if (outsideInt(range->from) || outsideInt(range->to) || outsideInt(range->step))
        return loopOutOfRange;
    if (range->step == 0)
        return loopStepZero;
    // from equal to to counts as empty, so a loop always has at least two values.
    if ((range->step > 0 && range->to <= range->from) ||
        (range->step < 0 && range->to >= range->from))
        return loopEmpty;
    return loopValid;
}

// Valid ranges only: from 1 to 10 step 4 gives 9 / 4 + 1 = 3; from 10 to 1 step -3 gives 4 (10, 7,
// 4, 1).
long passesOf(LoopRange const& range) {
    return (range.to - range.from) / range.step + 1;
}

// The work of reading a node's children once: one per element and per 64 bytes of its
// attribute text, since every pass copies and substitutes that text; a loop's body counts once
// per pass. In floating point, so that deep nesting saturates instead of wrapping.
double bodyWork(Node const* node) {
    double work = 0.0;
    for (Node const* child : node->children) {
        size_t bytes = 0;
        for (auto const& attribute : child->attributes)
            bytes += attribute.first.size() + attribute.second.size();
        // Whole 64-byte blocks only: 100 bytes of attribute text add 1.
        work += 1.0 + static_cast<double>(bytes / 64);
        LoopRange range;
        if (child->name != XML_LOOP)
            work += bodyWork(child);
        else if (readLoop(child, &range) == loopValid)
            work += static_cast<double>(passesOf(range)) * std::max(1.0, bodyWork(child));
    }
    return work;
}

} // namespace

// Returns false without running the body when the loop element is invalid or too costly;
// exceptions from the body pass through.
bool runLoop(Node const* loop, LoopList& loops, int group, std::function<void()> const& body) {
    LoopRange range;
    switch (readLoop(loop, &range)) {
    case loopNoVar:
        debug::error(group, "No variable specified for loop. Skipping loop.");
        return false;
    case loopOutOfRange:
        debug::error(group, "Loop value out of range: %s. Skipping loop.", range.var->c_str());
        return false;
    case loopStepZero:
        debug::error(group, "Step size 0 invalid: %s. Skipping loop.", range.var->c_str());
        return false;
    case loopEmpty:
        debug::error(group, "Loop range invalid: %s [%d;%d] (step: %d). Skipping loop.",
                     range.var->c_str(), static_cast<int>(range.from), static_cast<int>(range.to),
                     static_cast<int>(range.step));
        return false;
    case loopValid:
        break;
    }
    // An outermost loop pays for its nested loops as well, before anything is read.
    if (loops.empty()) {
        double work = static_cast<double>(passesOf(range)) * std::max(1.0, bodyWork(loop));
        // Compared in double because deep nesting can exceed any long.
        if (static_cast<double>(*loops.work) + work > static_cast<double>(MAX_LOOP_WORK)) {
            debug::warning(group,
                           "Loop %s would read more than the %ld elements a description may "
                           "read through loops. Skipping loop.",
                           range.var->c_str(), MAX_LOOP_WORK);
            return false;
        }
        *loops.work += static_cast<long>(work);
    }
    // A width beyond any int's digits only pads; keep it from allocating without bound.
    long digits = range.digits;
    int width = static_cast<int>(digits < 0 ? 0 : digits > 64 ? 64 : digits);
    auto data =
        std::make_unique<LoopData>(*range.var, static_cast<int>(range.from),
                                   static_cast<int>(range.to), static_cast<int>(range.step), width);
    // The loop is visible to substituteLoops while the body runs, and is removed even when the
    // body throws so the list never keeps a freed pointer.
    loops.push_back(data.get());
    try {
        // The body runs at least once, for the from value.
        do {
            body();
        } while (data->advance());
    } catch (...) {
        loops.remove(data.get());
        throw;
    }
    loops.remove(data.get());
    return true;
}

} // namespace xml
} // namespace ravek
