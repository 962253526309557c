// Reading the window's own framebuffer back into memory (the video capture's frames).
#pragma once

#include <cstdint>

namespace vexa::gl {

// Reads the rectangle (0, 0, width, height) of the window's framebuffer as RGBA bytes, rows from
// the bottom up and packed without padding, into out (width x height x 4 bytes). The read
// framebuffer bound before is bound again afterwards. Needs a current GL context.
void readWindowPixels(int width, int height, uint8_t* out);

}  // namespace vexa::gl
