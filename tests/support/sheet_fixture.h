#pragma once
// Sprite sheets for game tests, made the way the game's art is: one PNG per frame, packed by
// the project's sheetpacker into KEY.plist + KEY.pvr.ccz under a folder that becomes a
// resource search path. Frames are solid colours of chosen sizes, so layouts can be checked
// against exact numbers.

#include <string>
#include <vector>

namespace lftest {

struct FrameSpec {
    std::string name;  // frame name, e.g. "Pet_1/run_0.png" or "item.png"
    int width = 1;
    int height = 1;
    unsigned char r = 255, g = 255, b = 255, a = 255;
};

// Writes <root>/<key>.plist and <root>/<key>.pvr.ccz holding the frames; false (with a
// gtest failure) when packing failed.
bool writeSheet(const std::string& root, const std::string& key, const std::vector<FrameSpec>& frames);

// Digits, colon and full stop under the prefix (e.g. "GameLayer/time/"), each w x h.
std::vector<FrameSpec> digitFrames(const std::string& prefix, int width, int height);

}  // namespace lftest
