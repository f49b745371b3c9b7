/*
 * Turns PNG files and folders into a list of named frames, each cut to its visible rectangle on
 * request, and prepares their pixels for packing. Paths are gathered and sorted by name before any
 * picture is decoded, so the order of frames does not depend on how a folder is walked. Failures
 * come back as false with a message. Duplicate marks are positions in the frame list, so the list
 * must keep its order once they are set.
 */
#include "ImageSet.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace sheetpacker {

namespace fs = std::filesystem;

namespace {

// Largest input side: beyond any sheet we could write.
constexpr png_uint_32 kMaxInputSide = 16384;

bool hasPngSuffix(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

bool loadFrame(const fs::path& file, const std::string& name, bool trim, Frame* frame, std::string* error) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    if (!readPng(file.string(), &width, &height, &pixels, error)) return false;

    frame->name = name;
    frame->sourceWidth = width;
    frame->sourceHeight = height;
    // The edges are inclusive, hence the + 1 in the sizes below: if only (2,3) and (5,4) are
    // visible, trimX is 2, trimY 3, width 4 and height 2.
    int left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (trim) {
        // The box starts inside out, so the first visible pixel sets all four edges. An alpha of 1
        // already counts as visible; right still at -1 afterwards means that none was found.
        left = width;
        top = height;
        right = -1;
        bottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // Nothing visible: keep one transparent pixel so the frame still has a place.
        if (right < 0) {
            left = right = 0;
            top = bottom = 0;
        }
    }
    frame->trimX = left;
    frame->trimY = top;
    frame->width = right - left + 1;
    frame->height = bottom - top + 1;
    frame->pixels.resize(static_cast<size_t>(frame->width) * frame->height * 4);
    // Copied row by row because a source row is wider than a kept one whenever the sides were
    // trimmed.
    for (int y = 0; y < frame->height; ++y) {
        std::memcpy(&frame->pixels[static_cast<size_t>(y) * frame->width * 4],
                    &pixels[(static_cast<size_t>(y + top) * width + left) * 4],
                    static_cast<size_t>(frame->width) * 4);
    }
    return true;
}

}  // namespace

bool readPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels,
             std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    // Only the header has been read here, so an oversized picture is refused before its buffer is
    // allocated; at the limit that buffer takes 16384 * 16384 * 4 bytes, 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxInputSide ||
        image.height > kMaxInputSide) {
        png_image_free(&image);
        *error = path + ": image size out of range";
        return false;
    }
    // Asking for RGBA makes libpng convert palette, grey and 16-bit pictures, so callers can count
    // on four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    pixels->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

bool collectFrames(const std::vector<std::string>& inputs, bool trim, std::vector<Frame>* frames,
                   std::string* error) {
    std::vector<std::pair<std::string, fs::path>> named;
    for (const std::string& input : inputs) {
        std::error_code ec;
        const fs::path path(input);
        if (fs::is_directory(path, ec)) {
            const fs::path root = path.lexically_normal();
            // A trailing slash leaves the normalized path without a file name: "art/GameLayer/"
            // takes its prefix from the parent path, and so gives "GameLayer" just as
            // "art/GameLayer" does.
            const std::string prefix =
                (root.has_filename() ? root.filename() : root.parent_path().filename()).string();
            for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
                if (!it->is_regular_file(ec) || !hasPngSuffix(it->path())) continue;
                const std::string inside = it->path().lexically_relative(root).generic_string();
                named.emplace_back(prefix + "/" + inside, it->path());
            }
            if (ec) {
                *error = input + ": " + ec.message();
                return false;
            }
        } else if (fs::is_regular_file(path, ec)) {
            // A single file loses its folder, so "a/x.png" and "b/x.png" given as files both
            // become "x.png" and are refused below. Its suffix is not checked; readPng rejects
            // what is not a PNG.
            named.emplace_back(path.filename().string(), path);
        } else {
            *error = input + ": no such file or folder";
            return false;
        }
    }
    std::sort(named.begin(), named.end());
    std::set<std::string> seen;
    for (const auto& entry : named) {
        if (!seen.insert(entry.first).second) {
            *error = "two inputs give the frame name " + entry.first;
            return false;
        }
        Frame frame;
        if (!loadFrame(entry.second, entry.first, trim, &frame, error)) return false;
        frames->push_back(std::move(frame));
    }
    if (frames->empty()) {
        *error = "no PNG files in the inputs";
        return false;
    }
    return true;
}

void premultiply(std::vector<uint8_t>* pixels) {
    for (size_t i = 0; i + 3 < pixels->size(); i += 4) {
        const unsigned a = (*pixels)[i + 3];
        // Adding 127 before dividing rounds to nearest: colour 3 at alpha 128 gives (384 + 127) /
        // 255 = 2, where plain division would give 1. Alpha itself stays, so a second call would
        // darken the colours again.
        for (int c = 0; c < 3; ++c)
            (*pixels)[i + c] = static_cast<uint8_t>(((*pixels)[i + c] * a + 127) / 255);
    }
}

void findDuplicates(std::vector<Frame>* frames) {
    for (size_t i = 0; i < frames->size(); ++i) {
        Frame& frame = (*frames)[i];
        for (size_t j = 0; j < i; ++j) {
            const Frame& earlier = (*frames)[j];
            // Skipping frames that are duplicates themselves keeps the links one step long: of
            // three equal frames 0, 1 and 2, both later ones point to 0.
            if (earlier.duplicateOf >= 0) continue;
            // Sizes are compared too, since a 2x8 and a 4x4 frame of one colour hold the same
            // bytes. Trim offsets and source sizes may differ between duplicates.
            if (earlier.width == frame.width && earlier.height == frame.height &&
                earlier.pixels == frame.pixels) {
                frame.duplicateOf = static_cast<int>(j);
                break;
            }
        }
    }
}

}  // namespace sheetpacker
