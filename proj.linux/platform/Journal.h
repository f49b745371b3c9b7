#pragma once
// The platform's journal: one JSON object a line with the frame, the service and the event,
// plus text fields. Stand-in services record what they do here; tests read it back. Never
// put setting values (keys, secrets) into a field.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace razorbill {

using JournalFields = std::vector<std::pair<std::string, std::string>>;

class Journal {
public:
    // Starts a new journal at path (the file is replaced); false when it cannot be made.
    static bool open(const std::string& path);
    static void close();
    static bool isOpen();
    static std::string path();

    // Appends one line; nothing while no journal is open. Any thread; each line is written
    // whole with one system call, so a crash loses at most the line being written.
    static void write(const std::string& service, const std::string& event, const JournalFields& fields = {});

    // The frame number the next lines carry (the shell sets it before every frame).
    static void setFrame(uint64_t frame);
    static uint64_t frame();

    // The line write() would append, without its line break.
    static std::string formatLine(uint64_t frame, const std::string& service, const std::string& event,
                                  const JournalFields& fields);
};

}  // namespace razorbill
