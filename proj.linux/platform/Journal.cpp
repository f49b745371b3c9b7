#include "platform/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "RZKit/RZJson/RZJsonWriter.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"

namespace razorbill {

namespace {

std::mutex s_mutex;
int s_fd = -1;
std::string s_path;
bool s_failed = false;  // a write failed and was reported
std::atomic<uint64_t> s_frame{0};

// Owned, not autoreleased: lines may be written from threads without an autorelease pool.
void setText(engine::CCDictionary* object, const std::string& key, const std::string& value) {
    engine::CCString* text = new engine::CCString(value);
    object->setObject(text, key);
    text->release();
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string Journal::rotatedPath(const std::string& path, int age) {
    if (age <= 0) return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string number = "." + std::to_string(age);
    return hasExtension ? path.substr(0, dot) + number + path.substr(dot) : path + number;
}

bool Journal::open(const std::string& path, std::string* reason) {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_fd >= 0) ::close(s_fd);
    s_fd = -1;
    s_path.clear();
    s_failed = false;
    // The last runs' journals move one place older; renames move links, never what they
    // point at.
    ::unlink(rotatedPath(path, kKeptRuns).c_str());
    for (int age = kKeptRuns - 1; age >= 0; --age) {
        const int renamed = std::rename(rotatedPath(path, age).c_str(), rotatedPath(path, age + 1).c_str());
        static_cast<void>(renamed);  // a run that never was leaves its place empty
    }
    // A new file only: whatever is planted at the name after the move is not written through.
    s_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (s_fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    s_path = path;
    return true;
}

void Journal::close() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_fd >= 0) ::close(s_fd);
    s_fd = -1;
    s_path.clear();
}

bool Journal::isOpen() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_fd >= 0;
}

std::string Journal::path() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_path;
}

void Journal::setFrame(uint64_t frame) { s_frame = frame; }

uint64_t Journal::frame() { return s_frame; }

std::string Journal::formatLine(uint64_t frame, const std::string& service, const std::string& event,
                                const JournalFields& fields) {
    engine::CCDictionary* object = new engine::CCDictionary();
    RZNumber* number = new RZNumber();
    if (frame <= static_cast<uint64_t>(INT_MAX)) {
        number->initWithInt(static_cast<int>(frame));
    } else {
        number->initWithDouble(static_cast<double>(frame));
    }
    object->setObject(number, "frame");
    number->release();
    setText(object, "service", service);
    setText(object, "event", event);
    for (const auto& field : fields) {
        // The three fixed keys keep their meaning.
        if (field.first == "frame" || field.first == "service" || field.first == "event") continue;
        setText(object, field.first, field.second);
    }
    RZJsonWriter* writer = new RZJsonWriter();
    std::string line;
    if (!writer->writeObject(object, &line)) line.clear();
    writer->release();
    object->release();
    return line;
}

void Journal::write(const std::string& service, const std::string& event, const JournalFields& fields) {
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_fd < 0) return;
    }
    std::string line = formatLine(s_frame, service, event, fields);
    if (line.empty()) return;
    line.push_back('\n');
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_fd < 0 || writeAll(s_fd, line)) return;
    // The journal is a diagnostic: the game plays on without it, and says so once.
    const std::string reason = std::strerror(errno);
    ::close(s_fd);
    s_fd = -1;
    if (!s_failed) {
        s_failed = true;
        std::fprintf(stderr, "lanternfall: %s: cannot write the journal: %s; playing on without it\n",
                     s_path.c_str(), reason.c_str());
    }
}

}  // namespace razorbill
