#pragma once
// The control script (--script FILE): events fed at given frames, one a line, "#" comments.
//
//   at 30 tap 300 120            pixels of the frame, top-left origin, inside the frame
//   at 31 touch down 1 300 120   touch down|move|up|cancel ID X Y
//   at 90 key back               key back|menu
//   at 91 key left down          key left|right|a|z|l|m|space|enter down|up (the thumb keys)
//   at 95 app resign             app resign|active|background|foreground|memory-warning
//   at 96 alert 1001 1           press button 1 of the open alert with tag 1001
//   at 97 service ads banner-failed   a verb a service registered (ScriptRegistry)
//   at 99 open-url lanternfall://share-result
//   at 120 screenshot shots/menu.png
//   at 600 quit
//
// A line that is not one of these is an error naming the file, the line number and the text;
// the run does not start. Events run at the start of their frame, before the director's
// step, in the order of the file.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace razorbill {

using ScriptArgs = std::vector<std::string>;

// A "service ..." verb that a service adds before the script is read.
struct ScriptServiceVerb {
    int minArgs = 0;
    int maxArgs = 0;  // -1: no limit
    // Optional: checks the arguments when the script is read; an empty text means good,
    // anything else says what is wrong.
    std::function<std::string(const ScriptArgs&)> check;
    // Runs at the start of the line's frame.
    std::function<void(const ScriptArgs&)> run;
};

// The arguments from `from` on, joined by single spaces: a text the script gave as words.
std::string joinedArgs(const ScriptArgs& args, size_t from = 0);
// The check of a verb whose first argument is "ok" or "fail" (a failure's text may follow).
std::string okOrFailArgs(const ScriptArgs& args);

// A service's verbs, declared in one table: each row a name ("service verb") and
// {minArgs, maxArgs, check, run}.
using ScriptVerbTable = std::vector<std::pair<std::string, ScriptServiceVerb>>;

// The "service" verbs known to the script. Each service hands its table to the program's one
// wiring function (createServices in main.cpp), before the script is read; a service line
// naming none of them is an error.
class ScriptRegistry {
public:
    static ScriptRegistry& shared();

    // Every row of the table.
    void add(const ScriptVerbTable& table);

    // name: one word ("scheme-installed") or a service and its verb ("ads banner-failed").
    // Registering a name again replaces its verb.
    void add(const std::string& name, ScriptServiceVerb verb);
    // The verb named by the first words after "service" (two words are tried before one);
    // nameWords gets the number of words the name took. Null when none matches.
    const ScriptServiceVerb* find(const ScriptArgs& words, size_t* nameWords) const;
    std::vector<std::string> names() const;
    void clear();

private:
    std::map<std::string, ScriptServiceVerb> verbs_;
};

enum class ScriptCommand { Tap, Touch, Key, App, Alert, Service, OpenUrl, Screenshot, Quit };

struct ScriptEvent {
    uint64_t frame = 0;
    ScriptCommand command = ScriptCommand::Quit;
    int line = 0;      // line number in the file, from 1
    std::string text;  // the line as written
    // touch phase, key name, app event, URL, screenshot file, or the service verb's name
    std::string word;
    int64_t id = 0;  // touch id or alert tag
    int x = 0;       // point of a tap or touch; the button of an alert
    int y = 0;
    ScriptArgs args;  // arguments of a service verb
    ScriptServiceVerb verb;
};

// What the built-in events act on (the shell; tests record them).
// The text with every byte that is not printable UTF-8 written as \xNN (and "\" as "\\"), safe
// to print on a terminal.
std::string escapeForTerminal(const std::string& text);

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void tap(int x, int y) = 0;
    virtual void touch(const std::string& phase, int64_t id, int x, int y) = 0;
    virtual void key(const std::string& name) = 0;
    virtual void app(const std::string& event) = 0;
    virtual void alert(int tag, int button) = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void screenshot(const std::string& file) = 0;
    virtual void quit() = 0;
};

class ControlScript {
public:
    // The program's script (empty without --script).
    static ControlScript& shared();

    // Replaces the events with those of the file or text. False on the first bad line, with
    // error "FILE:LINE: bad script line "TEXT": why" (or why the file cannot be read).
    bool load(const std::string& path, std::string* error);
    bool parse(const std::string& text, const std::string& fileName, std::string* error);
    // One line without its line number; empty is true for blank and comment lines. Service
    // verbs are looked up in the registry.
    static bool parseLine(const std::string& line, ScriptEvent* event, bool* empty, std::string* why,
                          const ScriptRegistry& registry = ScriptRegistry::shared());

    const std::vector<ScriptEvent>& events() const { return events_; }

    // The frame in pixels that the points of tap and touch lines must lie in (default
    // 8192x8192, the largest frame), set before the script is read.
    static void setFrameSize(int width, int height);

    // Runs the events of the frame in file order.
    void runFrame(uint64_t frame, ScriptTarget& target);
    // Whether an event not yet run matches.
    bool hasPending(const std::function<bool(const ScriptEvent&)>& match) const;

    void clear();

private:
    std::vector<ScriptEvent> events_;  // by frame, then file order
    uint64_t nextFrame_ = 0;
    bool started_ = false;
};

}  // namespace razorbill
