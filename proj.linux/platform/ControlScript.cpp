/*
 * Turns the text of a script into events sorted by frame and plays them against a ScriptTarget.
 * load reads a file and passes its text to parse, which gives each line to parseLine; there the
 * event's name picks a row of kVerbs, and that row's parser fills a ScriptEvent. Service lines are
 * resolved against a ScriptRegistry and carry a copy of the verb found, so verbs must be
 * registered before parsing. The frame size is shared by all parsing and must also be set first.
 * runFrame later runs the events of one frame through the same table.
 */
#include "platform/ControlScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace razorbill {

namespace {

// Words separated by blanks; a word starting with "#" begins a comment.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // The index goes one past the end and reads a blank there, so the last word is closed by the
    // same branch as the others.
    for (size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        // The cast matters: isspace is undefined for negative values, which a plain char can hold
        // for bytes from 0x80 up.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        // A "#" inside a word is kept, so "a#b" stays one word and a URL keeps its fragment, while
        // "a #b" gives just "a".
        if (word.empty() && c == '#') break;
        word.push_back(c);
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Refuses the signs and leading blanks that strtoull and strtoll would accept, and the empty text
// they would read as 0.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parseUnsigned(const std::string& text, uint64_t max, uint64_t* out) {
    // 20 digits are enough for the largest 64-bit value, 18446744073709551615. A 20-digit text can
    // still overflow, which strtoull reports through ERANGE alone, so errno is cleared first.
    if (!allDigits(text) || text.size() > 20) return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > max) return false;
    *out = value;
    return true;
}

bool parseSigned(const std::string& text, int64_t min, int64_t max, int64_t* out) {
    const bool negative = !text.empty() && text[0] == '-';
    // Only a minus is taken as a sign, so "+5" fails. The 20 characters include it: the lowest
    // value, -9223372036854775808, has exactly that length.
    if (!allDigits(negative ? text.substr(1) : text) || text.size() > 20) return false;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < min || value > max) return false;
    *out = value;
    return true;
}

// The frame points must lie in (ControlScript::setFrameSize).
int s_frameWidth = 8192;
int s_frameHeight = 8192;

// "X Y" inside the frame; false with the reason.
bool parsePoint(const std::string& xText, const std::string& yText, int* x, int* y, std::string* why) {
    uint64_t xValue = 0;
    uint64_t yValue = 0;
    // Parsing up to UINT32_MAX first keeps the two errors apart: "-5" is no whole number from 0,
    // while "9000" in an 8192 wide frame is a number outside it.
    if (!parseUnsigned(xText, UINT32_MAX, &xValue) || !parseUnsigned(yText, UINT32_MAX, &yValue)) {
        *why = "a point is two whole numbers from 0 (pixels of the frame)";
        return false;
    }
    // The size itself is already outside: with a width of 8192, x 8191 passes and 8192 fails.
    // Passing this test also means that both values fit the int casts below.
    if (xValue >= static_cast<uint64_t>(s_frameWidth) || yValue >= static_cast<uint64_t>(s_frameHeight)) {
        *why = "the point " + xText + " " + yText + " is outside the " + std::to_string(s_frameWidth) + "x" +
               std::to_string(s_frameHeight) + " frame (x 0 to " + std::to_string(s_frameWidth - 1) +
               ", y 0 to " + std::to_string(s_frameHeight - 1) + ")";
        return false;
    }
    *x = static_cast<int>(xValue);
    *y = static_cast<int>(yValue);
    return true;
}

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t utf8Length(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (c < 0x80) return 1;
    // The high bits of the first byte give the length, and its low bits start the code point. A
    // continuation byte (10xxxxxx) cannot start a sequence and ends in the last branch.
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 AF decodes to
    // 0x2F, below 0x80, and is refused as overlong; surrogates and codes above 0x10FFFF are
    // refused as well.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool oneOf(const std::string& word, std::initializer_list<const char*> choices) {
    for (const char* choice : choices) {
        if (word == choice) return true;
    }
    return false;
}

// A URL with a scheme of letters, digits, "+", "-" and "." starting with a letter.
bool hasScheme(const std::string& url) {
    const size_t colon = url.find(':');
    // Something must follow the colon, so "http:" fails and "mailto:x" passes.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string countText(int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// The built-in events: each parses its arguments into the event (the count already checked
// when it is fixed) and runs it against the target.
bool parseTap(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string* why) {
    return parsePoint(rest[0], rest[1], &event->x, &event->y, why);
}

bool parseTouch(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string* why) {
    if (!oneOf(rest[0], {"down", "move", "up", "cancel"})) {
        *why = "a touch is down, move, up or cancel";
        return false;
    }
    event->word = rest[0];
    // The lowest id is the mouse's own touch.
    if (!parseSigned(rest[1], std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max(),
                     &event->id)) {
        *why = "the touch id \"" + rest[1] + "\" is not a 64-bit whole number";
        return false;
    }
    return parsePoint(rest[2], rest[3], &event->x, &event->y, why);
}

bool parseKey(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string* why) {
    // The keypad's keys are pressed; the keyboard's thumb keys go down and up.
    const bool keypad = rest.size() == 1 && oneOf(rest[0], {"back", "menu"});
    // The number of words decides which set of keys applies, so both "key back down" and "key
    // left" are errors. That is why the table leaves the count to this parser.
    const bool thumb = rest.size() == 2 &&
                       oneOf(rest[0], {"left", "right", "a", "z", "l", "m", "space", "enter"}) &&
                       oneOf(rest[1], {"down", "up"});
    if (!keypad && !thumb) {
        *why = "a key is back or menu, or left, right, a, z, l, m, space or enter and down or up";
        return false;
    }
    // A thumb key and its direction travel as one text, such as "left down", because
    // ScriptTarget::key takes a single name.
    event->word = keypad ? rest[0] : rest[0] + " " + rest[1];
    return true;
}

bool parseApp(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string* why) {
    if (!oneOf(rest[0], {"resign", "active", "background", "foreground", "memory-warning"})) {
        *why = "an app event is resign, active, background, foreground or memory-warning";
        return false;
    }
    event->word = rest[0];
    return true;
}

bool parseAlert(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string* why) {
    // The tag is held to the range of int although id has 64 bits, so the cast in the table's run
    // function loses nothing.
    if (!parseSigned(rest[0], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &event->id)) {
        *why = "the alert tag \"" + rest[0] + "\" is not a whole number";
        return false;
    }
    uint64_t button = 0;
    if (!parseUnsigned(rest[1], 1000, &button)) {
        *why = "the button \"" + rest[1] + "\" is not a button index";
        return false;
    }
    // An alert has no point, so x carries the button to the run function.
    event->x = static_cast<int>(button);
    return true;
}

bool parseService(const ScriptArgs& rest, const ScriptRegistry& registry, ScriptEvent* event,
                  std::string* why) {
    // This test must come first: the table does not check the count of a service line, and the
    // messages below read rest[0].
    if (rest.empty()) {
        *why = "\"service\" names a service and its verb";
        return false;
    }
    size_t nameWords = 0;
    const ScriptServiceVerb* found = registry.find(rest, &nameWords);
    if (!found) {
        *why = "no service verb \"" + rest[0] + (rest.size() > 1 ? " " + rest[1] : std::string()) + "\"";
        return false;
    }
    event->word = rest[0];
    if (nameWords == 2) event->word += " " + rest[1];
    // What follows the name becomes the arguments: for "ads banner-failed 3" the name takes two
    // words and args holds just "3".
    event->args.assign(rest.begin() + static_cast<long>(nameWords), rest.end());
    const int count = static_cast<int>(event->args.size());
    if (count < found->minArgs || (found->maxArgs >= 0 && count > found->maxArgs)) {
        // The wording follows the limits: 1 and 1 give "1 argument", 1 and -1 "at least 1
        // argument", 0 and 2 "0 to 2 arguments".
        const std::string wanted = found->minArgs == found->maxArgs ? countText(found->minArgs)
                                   : found->maxArgs < 0
                                       ? "at least " + countText(found->minArgs)
                                       : std::to_string(found->minArgs) + " to " + countText(found->maxArgs);
        *why = "\"service " + event->word + "\" takes " + wanted;
        return false;
    }
    // The verb's own check runs after the count, so it can rely on getting between minArgs and
    // maxArgs arguments. Its text serves directly as the reason.
    if (found->check) {
        *why = found->check(event->args);
        if (!why->empty()) return false;
    }
    // A copy, so the event still runs the verb it was checked against if the registry is changed
    // or cleared later.
    event->verb = *found;
    return true;
}

bool parseUrl(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string* why) {
    if (!hasScheme(rest[0])) {
        *why = "\"" + rest[0] + "\" is not a URL with a scheme";
        return false;
    }
    event->word = rest[0];
    return true;
}

// Any single word is accepted. A file name with a blank arrives as two words and already fails the
// count in parseLine.
bool parseWord(const ScriptArgs& rest, const ScriptRegistry&, ScriptEvent* event, std::string*) {
    event->word = rest[0];
    return true;
}

// One row ties a name in the script to its command, parser and action. parse may be null when the
// count is the whole check, as for quit.
struct BuiltInVerb {
    const char* name;
    ScriptCommand command;
    int arguments;  // the count every line gives; -1: the parser checks it
    bool (*parse)(const ScriptArgs& rest, const ScriptRegistry& registry, ScriptEvent* event,
                  std::string* why);
    void (*run)(const ScriptEvent& event, ScriptTarget& target);
};

// Searched by name when a line is parsed and by command when an event runs, so a new command needs
// its own row here; without one, runFrame passes over its events.
const BuiltInVerb kVerbs[] = {
    {"tap", ScriptCommand::Tap, 2, parseTap, [](const ScriptEvent& e, ScriptTarget& t) { t.tap(e.x, e.y); }},
    {"touch", ScriptCommand::Touch, 4, parseTouch,
     [](const ScriptEvent& e, ScriptTarget& t) { t.touch(e.word, e.id, e.x, e.y); }},
    {"key", ScriptCommand::Key, -1, parseKey, [](const ScriptEvent& e, ScriptTarget& t) { t.key(e.word); }},
    {"app", ScriptCommand::App, 1, parseApp, [](const ScriptEvent& e, ScriptTarget& t) { t.app(e.word); }},
    {"alert", ScriptCommand::Alert, 2, parseAlert,
     [](const ScriptEvent& e, ScriptTarget& t) { t.alert(static_cast<int>(e.id), e.x); }},
    {"service", ScriptCommand::Service, -1, parseService,
     [](const ScriptEvent& e, ScriptTarget&) {
         // A verb may be registered without a run function, and calling an empty std::function
         // throws.
         if (e.verb.run) e.verb.run(e.args);
     }},
    {"open-url", ScriptCommand::OpenUrl, 1, parseUrl,
     [](const ScriptEvent& e, ScriptTarget& t) { t.openUrl(e.word); }},
    {"screenshot", ScriptCommand::Screenshot, 1, parseWord,
     [](const ScriptEvent& e, ScriptTarget& t) { t.screenshot(e.word); }},
    {"quit", ScriptCommand::Quit, 0, nullptr, [](const ScriptEvent&, ScriptTarget& t) { t.quit(); }},
};

}  // namespace

// Walks the text one UTF-8 sequence at a time: byte 0x1B becomes \x1b, while C3 A4 is copied
// whole. The backslash is doubled so that a typed "\x1b" cannot be mistaken for an escaped byte.
std::string escapeForTerminal(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = utf8Length(text, i);
        if (length == 0 || c < 0x20 || c == 0x7F || c == '\\') {
            if (c == '\\') {
                shown += "\\\\";
            } else {
                shown += "\\x";
                shown += kHex[c >> 4];
                shown += kHex[c & 15];
            }
            // Just one byte is skipped, so a valid sequence right after a damaged byte is still
            // recognised.
            ++i;
            continue;
        }
        shown.append(text, i, length);
        i += length;
    }
    return shown;
}

// From 1, the words fail, no, net give "no net". A start at or past the end gives an empty text.
std::string joinedArgs(const ScriptArgs& args, size_t from) {
    std::string text;
    for (size_t i = from; i < args.size(); ++i) text += (i > from ? " " : "") + args[i];
    return text;
}

// An empty result means the arguments are good, as ScriptServiceVerb::check expects. Words after
// the first are not examined.
std::string okOrFailArgs(const ScriptArgs& args) {
    return !args.empty() && (args[0] == "ok" || args[0] == "fail") ? std::string()
                                                                   : "expected ok or fail TEXT";
}

ScriptRegistry& ScriptRegistry::shared() {
    static ScriptRegistry registry;
    return registry;
}

void ScriptRegistry::add(const std::string& name, ScriptServiceVerb verb) { verbs_[name] = std::move(verb); }

// Rows are added in order, so a later row with the same name replaces an earlier one.
void ScriptRegistry::add(const ScriptVerbTable& table) {
    for (const auto& row : table) add(row.first, row.second);
}

const ScriptServiceVerb* ScriptRegistry::find(const ScriptArgs& words, size_t* nameWords) const {
    // With no words n starts at 0 and the loop is skipped, so words[0] is not read. Trying two
    // words first lets "ads banner-failed" win over a verb named "ads".
    for (size_t n = std::min<size_t>(2, words.size()); n >= 1; --n) {
        std::string name = words[0];
        if (n == 2) name += " " + words[1];
        auto it = verbs_.find(name);
        if (it != verbs_.end()) {
            if (nameWords) *nameWords = n;
            // Points into the map: it stays valid while other verbs are added, but not after
            // clear, and replacing the verb changes what it points at.
            return &it->second;
        }
    }
    return nullptr;
}

// The names come out sorted, because the map keeps its keys in order.
std::vector<std::string> ScriptRegistry::names() const {
    std::vector<std::string> names;
    for (const auto& entry : verbs_) names.push_back(entry.first);
    return names;
}

void ScriptRegistry::clear() { verbs_.clear(); }

ControlScript& ControlScript::shared() {
    static ControlScript script;
    return script;
}

bool ControlScript::parseLine(const std::string& line, ScriptEvent* event, bool* empty, std::string* why,
                              const ScriptRegistry& registry) {
    const std::vector<std::string> words = splitWords(line);
    *empty = words.empty();
    // A blank or comment line is a success that leaves the event untouched, so callers must look
    // at empty before using it.
    if (words.empty()) return true;
    auto fail = [why](const std::string& text) {
        *why = text;
        return false;
    };
    if (words[0] != "at") return fail("a line starts with \"at FRAME\"");
    if (words.size() < 3) return fail("\"at FRAME\" is followed by an event");
    uint64_t frame = 0;
    if (!parseUnsigned(words[1], std::numeric_limits<int64_t>::max(), &frame)) {
        return fail("the frame \"" + words[1] + "\" is not a whole number from 0");
    }
    const std::string& name = words[2];
    const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                   [&name](const BuiltInVerb& v) { return name == v.name; });
    if (verb == std::end(kVerbs)) return fail("unknown event \"" + name + "\"");
    // The check for three words above makes this range valid; it is empty for an event without
    // arguments.
    const ScriptArgs rest(words.begin() + 3, words.end());
    if (verb->arguments >= 0 && rest.size() != static_cast<size_t>(verb->arguments)) {
        return fail("\"" + name + "\" takes " + countText(verb->arguments));
    }
    // Filled in a local first, so a line that fails leaves the caller's event as it was.
    ScriptEvent parsed;
    parsed.frame = frame;
    parsed.command = verb->command;
    if (verb->parse && !verb->parse(rest, registry, &parsed, why)) return false;
    *event = std::move(parsed);
    return true;
}

bool ControlScript::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the script";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Only the state of the file stream counts. An empty file makes the insertion above set the
    // fail bit of text, yet it is a valid script without events.
    if (in.bad()) {
        *error = path + ": cannot read the script";
        return false;
    }
    return parse(text.str(), path, error);
}

bool ControlScript::parse(const std::string& text, const std::string& fileName, std::string* error) {
    // Events gather here and replace the old ones only after the last line has passed, so a failed
    // parse keeps the script loaded before.
    std::vector<ScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Lines ending in CR LF lose the CR here, which keeps it out of event.text and out of
        // error messages.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ScriptEvent event;
        bool empty = false;
        std::string why;
        // A word with a zero byte would be cut short wherever it is used as a C string, so such a
        // line is refused before it is parsed.
        if (line.find('\0') != std::string::npos) {
            why = "the line holds a zero byte";
        } else if (parseLine(line, &event, &empty, &why)) {
            // Blank and comment lines leave no event but were counted above, so event.line matches
            // the file.
            if (empty) continue;
            event.line = number;
            event.text = line;
            events.push_back(std::move(event));
            continue;
        }
        // Bytes of a damaged file are shown escaped, never sent raw to the terminal.
        *error = escapeForTerminal(fileName + ":" + std::to_string(number) + ": bad script line \"" + line +
                                   "\": " + why);
        return false;
    }
    // The sort has to be stable: events of the same frame must keep the order of the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    nextFrame_ = 0;
    started_ = false;
    return true;
}

// Affects lines parsed from now on; points of events already loaded are not checked again.
void ControlScript::setFrameSize(int width, int height) {
    s_frameWidth = width;
    s_frameHeight = height;
}

void ControlScript::runFrame(uint64_t frame, ScriptTarget& target) {
    started_ = true;
    // Set before the events run, so a verb that loads or clears the script does not have its reset
    // overwritten. It also means that hasPending, asked during an event, counts this whole frame
    // as done.
    nextFrame_ = frame + 1;
    // Copies: a service verb may change the registry or the script's own state.
    std::vector<ScriptEvent> due;
    for (const ScriptEvent& event : events_) {
        // Only an exact match is due: events of a frame that is skipped do not run late, and
        // calling again with the same frame runs its events again.
        if (event.frame == frame) due.push_back(event);
    }
    for (const ScriptEvent& event : due) {
        const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                       [&event](const BuiltInVerb& v) { return v.command == event.command; });
        if (verb != std::end(kVerbs)) verb->run(event, target);
    }
}

bool ControlScript::hasPending(const std::function<bool(const ScriptEvent&)>& match) const {
    for (const ScriptEvent& event : events_) {
        // After runFrame(30) nextFrame_ is 31, so an event at 30 is passed over and one at 31 is
        // pending. Events of skipped frames count as past too.
        if (started_ && event.frame < nextFrame_) continue;
        if (match(event)) return true;
    }
    return false;
}

void ControlScript::clear() {
    events_.clear();
    nextFrame_ = 0;
    started_ = false;
}

}  // namespace razorbill
