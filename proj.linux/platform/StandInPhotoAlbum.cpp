/*
 * Saves pictures as numbered PNG files in a folder per album, or refuses with a preset error text.
 * The text starts from the settings when the object is made and can be replaced through
 * setFailure, which the script verb calls on the installed album. An empty text means that saving
 * works. One mutex covers both the text and a whole save.
 */
#include "platform/StandInPhotoAlbum.h"

#include <sys/stat.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "platform/Configuration.h"

namespace razorbill {

namespace {

const char* const kService = "photo-album";

// An album name as one folder name: no separators, no way up.
std::string folderName(const std::string& album) {
    // Maps "a/b" to "a_b", and "", "." and ".." to "Album", so the result is one level below the
    // pictures folder.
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

StandInPhotoAlbum::StandInPhotoAlbum(std::string picturesFolder)
    : _picturesFolder(std::move(picturesFolder)),
      _failure(Configuration::shared().answer(kService, "Error")) {
    // saveImage appends the album name directly, so the slash has to be there.
    if (!_picturesFolder.empty() && _picturesFolder.back() != '/') _picturesFolder += '/';
}

ScriptVerbTable StandInPhotoAlbum::scriptVerbs() {
    return {
        {kService,
         {1, -1, okOrFailArgs,
          [](const ScriptArgs& args) {
              const std::string text = joinedArgs(args, 1);
              // "fail" without words gets a default text, because an empty one would switch the
              // failure off.
              if (auto* album = dynamic_cast<StandInPhotoAlbum*>(PhotoAlbum::shared()))
                  album->setFailure(args[0] == "ok" ? ""
                                                    : (text.empty() ? "The picture was not saved." : text));
          }}},
    };
}

void StandInPhotoAlbum::setFailure(const std::string& errorText) {
    std::lock_guard<std::mutex> guard(_mutex);
    _failure = errorText;
}

bool StandInPhotoAlbum::saveImage(const CCImage_Linux& picture, const std::string& album,
                                  std::string* errorText) {
    // Held to the end, so that two threads cannot pick the same free number and overwrite each
    // other's picture.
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
    // Takes the lowest free number: with image-1.png and image-3.png present, the next is
    // image-2.png. The results of mkdir are not looked at, since it also fails for a folder that
    // already exists; a folder that could not be made shows up as a write error below.
    int number = 1;
    while (exists(folder + "image-" + std::to_string(number) + ".png")) ++number;
    const std::vector<unsigned char> png = picture.encodePng();
    const std::string path = folder + "image-" + std::to_string(number) + ".png";
    if (png.empty()) return fail("The picture could not be encoded.");
    std::string reason;
    if (!engine::ccWriteFileAtomically(path, png.data(), png.size(), &reason)) {
        engine::CCLog("StandInPhotoAlbum::saveImage(): %s: %s", path.c_str(), reason.c_str());
        return fail("The picture could not be written: " + reason);
    }
    return true;
}

}  // namespace razorbill
