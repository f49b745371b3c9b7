#pragma once
#include <mutex>
#include <string>

#include "platform/PhotoAlbum.h"

// The photo album stand-in: a pictures folder with one sub-folder per album, pictures
// saved as PNG files numbered in order (image-1.png, ...). A failure text set by the
// control script makes the next saves fail with it.
class LocalPhotoAlbum : public PhotoAlbum {
public:
    explicit LocalPhotoAlbum(std::string picturesFolder);
    bool saveImage(const CCImage_Linux& picture, const std::string& album, std::string* errorText) override;
    void setFailure(const std::string& errorText);

private:
    std::mutex _mutex;
    std::string _picturesFolder;  // ends in "/"
    std::string _failure;
};
