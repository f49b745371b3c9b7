#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class CCImage;
}

namespace razorbill {

// Makes the featured-game pop-up's icon picture on a thread of its own, so that neither
// decoding (up to kMaxIconDimension a side), nor scaling, nor writing the icon cache holds a
// frame. The bytes come from a download or from the icon cache, under the same limits either
// way: kMaxIconBytes of PNG, JPEG or WebP. The picture comes out at most kIconPixels a side,
// its proportions kept. The work is counted (engine::CCCountedWork) from the request until
// isDone(), so a frame that waits for counted work finds it done.
class RZAdIconLoader {
public:
    static constexpr std::size_t kMaxIconBytes = 1024 * 1024;
    static constexpr int kMaxIconDimension = 1024;
    // Larger than the pop-up's icon box on any screen.
    static constexpr int kIconPixels = 256;

    // Decodes downloaded bytes; when cacheFile is not empty the picture is also written there.
    static std::unique_ptr<RZAdIconLoader> decodeDownload(std::vector<char> bytes, std::string cacheFile);
    // Reads and decodes a file of the icon cache.
    static std::unique_ptr<RZAdIconLoader> readCacheFile(std::string file);

    // Waits for the thread when it is still at work.
    ~RZAdIconLoader();
    RZAdIconLoader(const RZAdIconLoader&) = delete;
    RZAdIconLoader& operator=(const RZAdIconLoader&) = delete;

    bool isDone() const { return m_done.load(std::memory_order_acquire); }
    // Main thread, once done: the picture (autoreleased), or null with the reason it was refused.
    engine::CCImage* takeImage(std::string* reason);

    // A new image (one reference) from icon bytes, refused above the limits, or null with the
    // reason. Any thread.
    static engine::CCImage* newIconImage(const std::vector<char>& bytes, std::string* reason);
    // A new image (one reference) at most kIconPixels a side: the same image, retained, when
    // it is small enough already. Any thread.
    static engine::CCImage* newScaledImage(engine::CCImage* image);

private:
    RZAdIconLoader() = default;
    void start(std::vector<char> bytes, std::string readFile, std::string cacheFile);

    std::thread m_thread;
    std::atomic<bool> m_done{false};
    // Written by the thread before m_done, read by the main thread after it.
    engine::CCImage* m_image = nullptr;
    std::string m_reason;
};

}  // namespace razorbill
