#pragma once
// Helpers shared by the audio tests.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "audio/CDNotifications.h"

namespace audiotest {

inline std::string fixture(const char* name) {
    return std::string(LF_TEST_SOURCE_DIR) + "/audio/data/" + name;
}

// A fresh folder under the temp directory, removed with its files at the end.
class TempDir {
public:
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lf-audio-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Waits for a condition the audio threads bring about, delivering main-thread work meanwhile.
// The bound only keeps a broken build from hanging; a loaded machine never comes near it.
inline bool waitFor(const std::function<bool()>& condition, double seconds = 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        audio::CDPumpMainThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace audiotest
