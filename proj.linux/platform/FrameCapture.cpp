/*
 * Reads the pixels of the current GL frame, turns them upright and has a CCImage write them to a
 * file.
 */
#include "platform/FrameCapture.h"

#include <cstring>
#include <vector>

#include "engine/platform/CCGL.h"
#include "engine/platform/CCImage.h"

namespace razorbill {

bool saveFrameAsPng(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0 || path.empty()) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    // Clears errors left by earlier GL calls, so the check after the read reports only this one.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Rows must be packed without padding to match the buffer; an alignment of 8 would pad odd
    // widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows run bottom up, image rows top down.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        // With a height of 3, row 0 goes to row 2 and row 1 stays.
        std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row],
                    &pixels[static_cast<size_t>(y) * row], row);
    }
    engine::CCImage* image = new engine::CCImage();
    bool ok = image->initWithImageData(flipped.data(), static_cast<int>(flipped.size()),
                                       engine::CCImage::kFmtRawData, width, height, 8) &&
              image->saveToFile(path.c_str(), true);
    image->release();
    return ok;
}

}  // namespace razorbill
