#pragma once
#include <memory>
#include <string>

#include "platform/CCImage_Linux.h"

// The phone's photo album: saves a picture into a named album. May be called from any
// thread; it blocks while it writes.
class PhotoAlbum {
public:
    // The installed album, or null before the program installs one.
    static PhotoAlbum* shared();
    static void install(std::unique_ptr<PhotoAlbum> album);

    virtual ~PhotoAlbum() = default;
    // False with an error text when the picture could not be saved.
    virtual bool saveImage(const CCImage_Linux& picture, const std::string& album,
                           std::string* errorText) = 0;
};
