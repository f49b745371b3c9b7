#pragma once
#include <cstdint>
#include <vector>

namespace engine {
class CCImage;
}

// The platform's picture: a plain copy of an engine image's pixels, made on the main thread,
// so that it can go to other threads (encoding, saving) without touching the engine object
// or its reference count.
class CCImage_Linux {
public:
    CCImage_Linux() = default;
    // Copies the pixels; an empty picture for a null or empty image.
    explicit CCImage_Linux(engine::CCImage* image);

    bool empty() const { return _pixels.empty(); }
    int width() const { return _width; }
    int height() const { return _height; }

    // Encoded files; empty on failure. PNG keeps alpha (straight); JPEG drops it.
    std::vector<unsigned char> encodePng() const;
    std::vector<unsigned char> encodeJpeg(int quality) const;
    // An engine image of the same pixels (autoreleased), or null for an empty picture.
    engine::CCImage* toEngineImage() const;

private:
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    std::vector<unsigned char> _pixels;  // RGBA, rows top to bottom
};
