#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageSet.h"
#include "RectPacker.h"

namespace sheetpacker {

enum class PixelFormat { RGBA8888, RGBA4444 };

struct SheetOptions {
    int plistFormat = 2;  // 2 or 3
    int pvrVersion = 3;   // 2 or 3
    PixelFormat pixelFormat = PixelFormat::RGBA8888;
    bool premultiplied = true;
    bool encipher = false;
    uint32_t key[4] = {0, 0, 0, 0};
};

// The sheet's pixels: every frame copied to its place (turned a quarter turn clockwise
// when rotated), rows top to bottom.
std::vector<uint8_t> composeSheet(const std::vector<Frame>& frames, const std::vector<PackItem>& placed,
                                  int width, int height);

// A PVR file (version 2 or 3, one level) of the RGBA pixels in the chosen format.
std::vector<uint8_t> encodePvr(const std::vector<uint8_t>& rgba, int width, int height,
                               const SheetOptions& options);

// A CCZ archive of the bytes, enciphered with the key when asked.
bool encodeCcz(const std::vector<uint8_t>& payload, const SheetOptions& options, std::vector<uint8_t>* out);

// The sheet property list (XML) of the given format.
std::string sheetPlist(const std::vector<Frame>& frames, const std::vector<PackItem>& placed, int width,
                       int height, const std::string& textureFileName, const SheetOptions& options);

bool writeFile(const std::string& path, const void* data, size_t length, std::string* error);

}  // namespace sheetpacker
