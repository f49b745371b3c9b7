#include "platform/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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

bool Journal::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_fd >= 0) ::close(s_fd);
    s_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    s_path = s_fd >= 0 ? path : std::string();
    return s_fd >= 0;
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
    if (s_fd >= 0) writeAll(s_fd, line);
}

}  // namespace razorbill
