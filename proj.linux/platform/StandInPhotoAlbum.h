#pragma once
#include <mutex>
#include <string>

#include "platform/ControlScript.h"
#include "platform/PhotoAlbum.h"

namespace razorbill {

// The photo album stand-in: a pictures folder with one sub-folder per album, pictures
// saved as PNG files numbered in order (image-1.png, ...). A failure text (the setting
// Services.photo-album.Error, or the control script's) makes the next saves fail with it.
class StandInPhotoAlbum : public PhotoAlbum {
public:
    explicit StandInPhotoAlbum(std::string picturesFolder);
    bool saveImage(const CCImage_Linux& picture, const std::string& album, std::string* errorText) override;
    void setFailure(const std::string& errorText);

    // "service photo-album ok|fail [TEXT]": the installed album's next saves succeed or fail.
    static ScriptVerbTable scriptVerbs();

private:
    std::mutex _mutex;
    std::string _picturesFolder;  // ends in "/"
    std::string _failure;
};

}  // namespace razorbill
