/*
 * Reads rendered pixels back from GL and compares them with expected colours, so that a failing
 * test names the wrong pixel and leaves a picture to look at. readPixels turns GL's bottom-up rows
 * into the top-first order that the Image methods and both comparisons use. imageNear and
 * pixelNear judge a pixel by its worst channel and write PNG files into imageOutputDir on a
 * mismatch.
 */
#include "support/gl/pixels.h"

#include <GL/glew.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace vexa::test {
namespace {

// Takes the largest channel difference, not the sum: (10, 20, 30, 255) against (12, 15, 30, 255)
// gives 5. The bytes become int before the subtraction, so a negative result doesn't wrap.
int channelDistance(Rgba a, Rgba b) {
    const int d[4] = {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)};
    int worst = 0;
    for (int v : d) {
        worst = std::max(worst, v);
    }
    return worst;
}

}  // namespace

Image Image::filled(int width, int height, Rgba color) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.set(x, y, color);
        }
    }
    return image;
}

Rgba Image::at(int x, int y) const {
    // Rows lie back to back with 4 bytes a pixel: at width 10, (3, 2) starts at byte 92. The
    // caller must keep x and y inside the image.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::set(int x, int y, Rgba color) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    pixels[i] = color.r;
    pixels[i + 1] = color.g;
    pixels[i + 2] = color.b;
    pixels[i + 3] = color.a;
}

Image readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    // Asks for rows without padding, the layout that the row copy below counts on. The setting
    // stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        // With height 4, r = 0 copies GL's row 3 and r = 3 copies its row 0.
        std::memcpy(image.pixels.data() + r * row, bottomUp.data() + (height - 1 - r) * row, row);
    }
    return image;
}

bool writePng(const std::filesystem::path& path, const Image& image) {
    return stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4) != 0;
}

std::filesystem::path imageOutputDir() {
    const char* bin = std::getenv("VEXA_TEST_BIN");
    std::filesystem::path dir = (bin ? std::filesystem::path(bin) : std::filesystem::temp_directory_path()) /
                                "test-images";
    std::error_code ec;
    // The error_code form reports a failure without throwing, and a directory that already exists
    // is no error.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string describe(Rgba c) {
    std::ostringstream text;
    // Without int() the stream would print each uint8_t as a character.
    text << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
    return text.str();
}

::testing::AssertionResult imageNear(const Image& actual, const Image& expected, int tolerance,
                                     const std::string& name) {
    std::ostringstream why;
    // Sizes are compared first because the loop uses the same x and y for both images.
    if (actual.width != expected.width || actual.height != expected.height) {
        why << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
            << expected.height;
    } else {
        int bad = 0;
        for (int y = 0; y < actual.height; ++y) {
            for (int x = 0; x < actual.width; ++x) {
                // A difference equal to the tolerance still passes.
                if (channelDistance(actual.at(x, y), expected.at(x, y)) > tolerance) {
                    // Only the first bad pixel, row by row from the top, is spelled out; the
                    // others are just counted.
                    if (bad == 0) {
                        why << "pixel (" << x << ", " << y << ") is " << describe(actual.at(x, y)) << ", expected "
                            << describe(expected.at(x, y));
                    }
                    ++bad;
                }
            }
        }
        if (bad == 0) {
            return ::testing::AssertionSuccess();
        }
        why << "; " << bad << " pixels differ by more than " << tolerance;
    }
    const std::filesystem::path dir = imageOutputDir();
    writePng(dir / (name + ".actual.png"), actual);
    writePng(dir / (name + ".expected.png"), expected);
    return ::testing::AssertionFailure() << name << ": " << why.str() << " (images in " << dir.string() << ")";
}

::testing::AssertionResult pixelNear(const Image& actual, int x, int y, Rgba expected, int tolerance,
                                     const std::string& name) {
    const Rgba got = actual.at(x, y);
    if (channelDistance(got, expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    const std::filesystem::path file = imageOutputDir() / (name + ".actual.png");
    writePng(file, actual);
    return ::testing::AssertionFailure() << name << ": pixel (" << x << ", " << y << ") is " << describe(got)
                                         << ", expected " << describe(expected) << " within " << tolerance
                                         << " (image " << file.string() << ")";
}

}  // namespace vexa::test
