#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheetpacker {

// One input picture: its frame name, its untrimmed size, and the pixels that remain after
// trimming fully transparent borders (8-bit RGBA, rows top to bottom).
struct Frame {
    std::string name;
    int sourceWidth = 0;
    int sourceHeight = 0;
    // The kept rectangle inside the source, top-left origin.
    int trimX = 0;
    int trimY = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // Index of an earlier frame with exactly the same kept pixels, or -1.
    int duplicateOf = -1;
};

// Reads a PNG file as straight 8-bit RGBA. False with a message on failure.
bool readPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels,
             std::string* error);

// Collects the frames of the inputs: a PNG file becomes a frame named by its file name; a
// folder gives every PNG below it, named by the folder's own name and the path inside it
// ("GameLayer/left_jump_1.png"). Frames come sorted by name; names must be unique.
bool collectFrames(const std::vector<std::string>& inputs, bool trim, std::vector<Frame>* frames,
                   std::string* error);

// Multiplies colours by alpha, rounding to nearest.
void premultiply(std::vector<uint8_t>* pixels);

// Marks frames whose kept pixels and sizes equal an earlier frame's.
void findDuplicates(std::vector<Frame>* frames);

}  // namespace sheetpacker
