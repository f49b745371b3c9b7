#pragma once

#include <vector>

namespace sheetpacker {

struct PackItem {
    int width = 0;
    int height = 0;
    // Results.
    int x = 0;
    int y = 0;
    bool rotated = false;  // placed turned a quarter turn: occupies height x width
};

struct PackOptions {
    int padding = 2;     // free pixels between neighbours
    int maxSize = 4096;  // largest sheet side
    bool allowRotation = true;
    bool powerOfTwo = false;
};

// Places every item in one sheet with the max-rects method (best short side fit), trying
// sheet sizes from the smallest that could hold the items' area upwards. Returns false when
// the items do not fit within the largest sheet.
bool packRects(std::vector<PackItem>* items, const PackOptions& options, int* sheetWidth, int* sheetHeight);

}  // namespace sheetpacker
