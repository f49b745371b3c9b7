#pragma once
// The owner of the program's parts: each part the program starts is named here with how it
// ends, and end() ends them last first, once (also when the owner goes, so a start that is
// refused half-way ends what was already up). Shell::run lists the order. Main thread.

#include <functional>
#include <string>
#include <vector>

namespace razorbill {

class ProgramParts {
public:
    ProgramParts() = default;
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;
    ~ProgramParts();

    // The part is up; ending it runs the function (which may be empty: nothing to end).
    void started(const std::string& name, std::function<void()> end);
    // Ends every part started, the last one first.
    void end();
    // The parts up now, in start order.
    std::vector<std::string> names() const;

private:
    struct Part {
        std::string name;
        std::function<void()> end;
    };
    std::vector<Part> parts_;
};

}  // namespace razorbill
