#pragma once

namespace engine {

// The digit strip of the director's statistics labels: a 256 x 32 RGBA PNG with 12-pixel
// cells from '.' upwards.
extern const unsigned char cc_fps_images_png[];
unsigned int cc_fps_images_len();

}  // namespace engine
