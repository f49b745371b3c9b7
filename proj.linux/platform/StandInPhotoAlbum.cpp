#include "platform/LocalPhotoAlbum.h"

#include <sys/stat.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

namespace {

// An album name as one folder name: no separators, no way up.
std::string folderName(const std::string& album) {
    std::string name;
    for (char c : album) name += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (name.empty() || name == "." || name == "..") name = "Album";
    return name;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

LocalPhotoAlbum::LocalPhotoAlbum(std::string picturesFolder) : _picturesFolder(std::move(picturesFolder)) {
    if (!_picturesFolder.empty() && _picturesFolder.back() != '/') _picturesFolder += '/';
}

void LocalPhotoAlbum::setFailure(const std::string& errorText) {
    std::lock_guard<std::mutex> guard(_mutex);
    _failure = errorText;
}

bool LocalPhotoAlbum::saveImage(const CCImage_Linux& picture, const std::string& album,
                                std::string* errorText) {
    std::lock_guard<std::mutex> guard(_mutex);
    auto fail = [errorText](const std::string& text) {
        if (errorText) *errorText = text;
        return false;
    };
    if (!_failure.empty()) return fail(_failure);
    if (picture.empty()) return fail("The picture is empty.");
    const std::string folder = _picturesFolder + folderName(album) + "/";
    ::mkdir(_picturesFolder.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    int number = 1;
    while (exists(folder + "image-" + std::to_string(number) + ".png")) ++number;
    const std::vector<unsigned char> png = picture.encodePng();
    const std::string path = folder + "image-" + std::to_string(number) + ".png";
    if (png.empty()) return fail("The picture could not be encoded.");
    std::string reason;
    if (!engine::ccWriteFileAtomically(path, png.data(), png.size(), &reason)) {
        engine::CCLog("LocalPhotoAlbum::saveImage(): %s: %s", path.c_str(), reason.c_str());
        return fail("The picture could not be written: " + reason);
    }
    return true;
}
