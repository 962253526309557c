// Pixel read-back for GL tests: RGBA images read from the current framebuffer, compared with a
// per-channel tolerance; a mismatch writes the actual image (and the expected one) as PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa::test {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

// Rows top first, like a screenshot: at(x, y) counts y from the top of the image.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // width * height * 4 bytes, RGBA

    static Image filled(int width, int height, Rgba color);
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba color);
};

// Reads a rectangle of the current read framebuffer (GL coordinates: x, y from the bottom left).
Image readPixels(int x, int y, int width, int height);
// Reads the whole of a width x height framebuffer.
inline Image readPixels(int width, int height) { return readPixels(0, 0, width, height); }

bool writePng(const std::filesystem::path& path, const Image& image);
// Where mismatching images go: <VEXA_TEST_BIN>/test-images (made on demand).
std::filesystem::path imageOutputDir();

// Every channel of every pixel within tolerance. On a mismatch writes <name>.actual.png and
// <name>.expected.png into imageOutputDir() and says where.
::testing::AssertionResult imageNear(const Image& actual, const Image& expected, int tolerance, const std::string& name);
// One pixel (y from the top) within tolerance; on a mismatch writes <name>.actual.png.
::testing::AssertionResult pixelNear(const Image& actual, int x, int y, Rgba expected, int tolerance,
                                     const std::string& name);

std::string describe(Rgba color);

}  // namespace vexa::test
