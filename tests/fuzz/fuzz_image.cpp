// A texture file (PNG, TGA, BMP: the decoder tells them by their bytes) decoded and its CPU mip
// chain built, as the texture loader does before anything reaches GL.
#include "fuzz_input.h"

#include "gl/image_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::gl::ImageData image;
    if (image.load(vexa::fuzz::writeInput(data, size, "textures/original/input.png"))) {
        image.buildMips();
    }
    return 0;
}
