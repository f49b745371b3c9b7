#pragma once
// Screenshots: the frame in the back buffer, read back from GL, as a PNG file.

#include <string>

namespace razorbill {

// Call with the finished frame still in the back buffer (the GL view's present hook).
bool saveFrameAsPng(const std::string& path, int width, int height);

}  // namespace razorbill
