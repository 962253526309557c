#include "gl/image_data.h"

#include "core/base/log.h"
#include "core/assets/shared_files.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <algorithm>
#include <thread>

namespace vexa::gl {
namespace {

bool powerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void ImageData::releasePixels(void* block) { stbi_image_free(block); }

bool ImageData::load(const std::filesystem::path& file) {
    const std::filesystem::path source = resolveShared(file);
    int w = 0;
    int h = 0;
    int channels = 0;
    uint8_t* decoded = stbi_load(source.c_str(), &w, &h, &channels, 4);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        logWarn("texture load failed: {} ({})", file.string(), reason ? reason : "unknown");
        return false;
    }
    pixels.reset(decoded);
    width = w;
    height = h;
    hasAlpha = channels == 2 || channels == 4;
    path = file;
    return true;
}

void ImageData::freePixels() {
    pixels.reset();
    mips.clear();
    mips.shrink_to_fit();
}

void ImageData::buildMips() {
    mips.clear();
    if (!pixels || !powerOfTwo(width) || !powerOfTwo(height)) {
        return;
    }
    int32_t w = width;
    int32_t h = height;
    const uint8_t* src = pixels.get();
    while (w > 1 || h > 1) {
        const int32_t nw = std::max(1, w / 2);
        const int32_t nh = std::max(1, h / 2);
        std::vector<uint8_t> level(size_t(nw) * size_t(nh) * 4, 0);
        for (int32_t y = 0; y < nh; ++y) {
            const int32_t y0 = std::min(2 * y, h - 1);
            const int32_t y1 = std::min(2 * y + 1, h - 1);
            for (int32_t x = 0; x < nw; ++x) {
                const int32_t x0 = std::min(2 * x, w - 1);
                const int32_t x1 = std::min(2 * x + 1, w - 1);
                const uint8_t* a = src + (size_t(y0) * w + x0) * 4;
                const uint8_t* b = src + (size_t(y0) * w + x1) * 4;
                const uint8_t* c = src + (size_t(y1) * w + x0) * 4;
                const uint8_t* d = src + (size_t(y1) * w + x1) * 4;
                uint8_t* out = &level[(size_t(y) * nw + x) * 4];
                for (int k = 0; k < 4; ++k) {
                    out[k] = uint8_t((unsigned(a[k]) + b[k] + c[k] + d[k] + 2) >> 2);
                }
            }
        }
        mips.push_back(std::move(level));
        src = mips.back().data();
        w = nw;
        h = nh;
    }
}

std::vector<RowSlice> sliceRows(int32_t height, int32_t rowsPerSlice) {
    std::vector<RowSlice> slices;
    const int32_t step = std::max(1, rowsPerSlice);
    for (int32_t row = 0; row < height; row += step) {
        slices.push_back({row, std::min(step, height - row)});
    }
    return slices;
}

void uploadLevelSliced(int rowsPerSlice, int level, int32_t width, int32_t height, const uint8_t* pixels) {
    for (const RowSlice& slice : sliceRows(height, rowsPerSlice)) {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, slice.row, width, slice.rows, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels + size_t(slice.row) * size_t(width) * 4);
        glFlush();
        std::this_thread::yield();
    }
}

}  // namespace vexa::gl
