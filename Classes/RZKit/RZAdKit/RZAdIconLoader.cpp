#include "RZKit/RZAdKit/RZAdIconLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/platform/CCCountedWork.h"
#include "engine/platform/CCImage.h"

using engine::CCImage;

namespace razorbill {

namespace {

// An image decoded under the icon's own, smaller size limit.
class IconImage : public CCImage {
public:
    // TIFF can hide many images and codecs behind one header: not taken for an icon.
    bool initWithIconBytes(const unsigned char* bytes, size_t length, std::string* reason) {
        return decodeEncodedBytes(bytes, length, RZAdIconLoader::kMaxIconDimension, false, reason);
    }

    // Takes the pixels of a box-filtered copy of source at the given size: each pixel the
    // mean of the source pixels it covers (premultiplied colours average correctly).
    bool initScaledFrom(CCImage* source, int width, int height) {
        const int sourceWidth = source->getWidth();
        const int sourceHeight = source->getHeight();
        const unsigned char* from = source->getData();
        auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height * 4));
        if (!pixels) return false;
        for (int y = 0; y < height; ++y) {
            const int y0 = static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
            const int y1 =
                std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * sourceHeight / height));
            for (int x = 0; x < width; ++x) {
                const int x0 = static_cast<int>(static_cast<long long>(x) * sourceWidth / width);
                const int x1 =
                    std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * sourceWidth / width));
                unsigned long sum[4] = {0, 0, 0, 0};
                for (int sy = y0; sy < y1; ++sy) {
                    const unsigned char* row = from + (static_cast<size_t>(sy) * sourceWidth + x0) * 4;
                    for (int sx = x0; sx < x1; ++sx, row += 4) {
                        for (int c = 0; c < 4; ++c) sum[c] += row[c];
                    }
                }
                const unsigned long count = static_cast<unsigned long>(y1 - y0) * (x1 - x0);
                unsigned char* to = pixels + (static_cast<size_t>(y) * width + x) * 4;
                for (int c = 0; c < 4; ++c) to[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
            }
        }
        adoptPixels(pixels, width, height, source->isPremultipliedAlpha());
        return true;
    }
};

// The file's bytes when it is a regular file of at most the icon limit. Opened without
// blocking, so a named pipe planted in the cache is refused instead of waited on.
bool readIconFile(const std::string& path, std::vector<char>* bytes, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        *reason = "not a regular file";
    } else if (info.st_size <= 0 ||
               static_cast<unsigned long long>(info.st_size) > RZAdIconLoader::kMaxIconBytes) {
        *reason = "a file of " + std::to_string(info.st_size) + " bytes, not 1 to " +
                  std::to_string(RZAdIconLoader::kMaxIconBytes);
        ok = false;
    }
    if (ok) {
        bytes->resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes->resize(got);
    }
    ::close(fd);
    return ok;
}

}  // namespace

CCImage* RZAdIconLoader::newIconImage(const std::vector<char>& bytes, std::string* reason) {
    if (bytes.empty() || bytes.size() > kMaxIconBytes) {
        *reason = std::to_string(bytes.size()) + " bytes, not 1 to " + std::to_string(kMaxIconBytes);
        return nullptr;
    }
    auto* image = new IconImage();
    if (!image->initWithIconBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  reason)) {
        image->release();
        return nullptr;
    }
    return image;
}

CCImage* RZAdIconLoader::newScaledImage(CCImage* image) {
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (width <= kIconPixels && height <= kIconPixels) {
        image->retain();
        return image;
    }
    const double scale = static_cast<double>(kIconPixels) / std::max(width, height);
    const int scaledWidth = std::max(1, static_cast<int>(width * scale + 0.5));
    const int scaledHeight = std::max(1, static_cast<int>(height * scale + 0.5));
    auto* scaled = new IconImage();
    if (!scaled->initScaledFrom(image, scaledWidth, scaledHeight)) {
        scaled->release();
        return nullptr;
    }
    return scaled;
}

std::unique_ptr<RZAdIconLoader> RZAdIconLoader::decodeDownload(std::vector<char> bytes,
                                                               std::string cacheFile) {
    std::unique_ptr<RZAdIconLoader> loader(new RZAdIconLoader());
    loader->start(std::move(bytes), std::string(), std::move(cacheFile));
    return loader;
}

std::unique_ptr<RZAdIconLoader> RZAdIconLoader::readCacheFile(std::string file) {
    std::unique_ptr<RZAdIconLoader> loader(new RZAdIconLoader());
    loader->start(std::vector<char>(), std::move(file), std::string());
    return loader;
}

void RZAdIconLoader::start(std::vector<char> bytes, std::string readFile, std::string cacheFile) {
    // Counted from now until the flag the main thread reads is set, so a run on the virtual
    // clock shows the icon on the same frame however long the decoding takes.
    const engine::CCCountedWork counted;
    auto work = [this, counted, bytes = std::move(bytes), readFile = std::move(readFile),
                 cacheFile = std::move(cacheFile)]() mutable {
        std::string reason;
        CCImage* scaled = nullptr;
        if (readFile.empty() || readIconFile(readFile, &bytes, &reason)) {
            if (CCImage* image = newIconImage(bytes, &reason)) {
                scaled = newScaledImage(image);
                image->release();
                if (!scaled) reason = "no memory to scale the picture";
            }
        }
        if (scaled && !cacheFile.empty() && !scaled->saveToFile(cacheFile.c_str(), false)) {
            // The icon is still shown; the next pop-up downloads it again.
            reason = "could not be kept in the cache";
        }
        m_image = scaled;
        m_reason = reason;
        m_done.store(true, std::memory_order_release);
        counted.finish();
    };
    auto task = std::make_shared<decltype(work)>(std::move(work));
    try {
        m_thread = std::thread([task] { (*task)(); });
    } catch (const std::system_error&) {
        // Without a thread the work is done here: slower, but the icon still comes.
        (*task)();
    }
}

RZAdIconLoader::~RZAdIconLoader() {
    if (m_thread.joinable()) m_thread.join();
    if (m_image) m_image->release();
}

CCImage* RZAdIconLoader::takeImage(std::string* reason) {
    if (!isDone()) return nullptr;
    if (m_thread.joinable()) m_thread.join();
    if (reason) *reason = m_reason;
    CCImage* image = m_image;
    m_image = nullptr;
    if (image) image->autorelease();
    return image;
}

}  // namespace razorbill
