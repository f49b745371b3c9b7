#include "ProgramParts.h"

#include <utility>

namespace razorbill {

ProgramParts::~ProgramParts() { end(); }

void ProgramParts::started(const std::string& name, std::function<void()> end) {
    parts_.push_back({name, std::move(end)});
}

void ProgramParts::end() {
    while (!parts_.empty()) {
        // Taken off first: an end that fails half-way is not run a second time.
        Part part = std::move(parts_.back());
        parts_.pop_back();
        if (part.end) part.end();
    }
}

std::vector<std::string> ProgramParts::names() const {
    std::vector<std::string> names;
    for (const Part& part : parts_) names.push_back(part.name);
    return names;
}

}  // namespace razorbill
