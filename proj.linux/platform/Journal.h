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
    // Journals of this many earlier runs are kept beside the new one.
    static constexpr int kKeptRuns = 3;

    // Starts a new journal at path: the journals of earlier runs move one place older
    // (journal.jsonl to journal.1.jsonl, ... up to kKeptRuns; the oldest goes) and a new file
    // is made, never through a link. False with the system's reason when it cannot be made.
    static bool open(const std::string& path, std::string* reason = nullptr);
    // Where the journal of the run `age` runs back lies (0: path itself).
    static std::string rotatedPath(const std::string& path, int age);
    static void close();
    static bool isOpen();
    static std::string path();

    // Appends one line; nothing while no journal is open. Any thread; each line is written
    // whole with one system call, so a crash loses at most the line being written. A line
    // that cannot be written closes the journal, with one notice on the standard error.
    static void write(const std::string& service, const std::string& event, const JournalFields& fields = {});

    // The frame number the next lines carry (the shell sets it before every frame).
    static void setFrame(uint64_t frame);
    static uint64_t frame();

    // The line write() would append, without its line break.
    static std::string formatLine(uint64_t frame, const std::string& service, const std::string& event,
                                  const JournalFields& fields);
};

}  // namespace razorbill
