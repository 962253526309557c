#include "gl/image_data.h"

#include "core/base/log.h"
#include "core/base/whole_file.h"
#include "core/assets/shared_files.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>

namespace vexa::gl {
namespace {

bool powerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

uint32_t little16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t little32(const std::string& b, size_t at) { return little16(b, at) | little16(b, at + 2) << 16; }

// Whether a TGA file holds every pixel its header promises: the decoder reads missing bytes as
// zeros, so a file cut short would decode as a blank image without a word.
bool tgaWhole(const std::string& b) {
    if (b.size() < 18) {
        return false;  // the decoder reports a header this short itself
    }
    const uint64_t mapBytes = b[1] ? uint64_t(little16(b, 5)) * ((uint8_t(b[7]) + 7) / 8) : 0;
    const uint64_t pixelBytes = (uint8_t(b[16]) + 7) / 8;
    const uint64_t count = uint64_t(little16(b, 12)) * little16(b, 14);
    uint64_t at = 18 + uint8_t(b[0]) + mapBytes;
    if (uint8_t(b[2]) < 8) {
        return at + count * pixelBytes <= b.size();
    }
    for (uint64_t done = 0; done < count;) {  // run-length packets: a header byte, then pixels
        if (at >= b.size()) {
            return false;
        }
        const uint8_t packet = uint8_t(b[at++]);
        const uint64_t run = (packet & 0x7f) + 1;
        at += packet & 0x80 ? pixelBytes : run * pixelBytes;
        done += run;
    }
    return at <= b.size();
}

// Whether the decoder will read the bytes as a TGA: it tells PNG and BMP by their signatures and
// takes a header of a TGA colour-map and image type for one, whatever the file is called.
bool tgaBytes(const std::string& b) {
    if (b.size() < 18 || b.compare(0, 2, "BM") == 0 || b.compare(0, 4, "\x89PNG") == 0) {
        return false;
    }
    const uint8_t mapType = uint8_t(b[1]);
    const uint8_t imageType = uint8_t(b[2]);
    return mapType <= 1 && (imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
                            imageType == 11);
}

// The same for an uncompressed BMP: every row, each padded to four bytes, after the pixel offset.
bool bmpWhole(const std::string& b) {
    if (b.size() < 34 || b.compare(0, 2, "BM") != 0) {
        return true;  // the decoder judges what is no BMP it can read
    }
    const uint32_t compression = little32(b, 30);
    if (compression != 0 && compression != 3) {
        return true;
    }
    const uint64_t width = uint64_t(std::abs(int64_t(int32_t(little32(b, 18)))));
    const uint64_t height = uint64_t(std::abs(int64_t(int32_t(little32(b, 22)))));
    if (width > (1u << 24) || height > (1u << 24)) {
        return true;  // beyond what the decoder takes at all; and the product below stays in range
    }
    const uint64_t rowBytes = (width * little16(b, 28) + 31) / 32 * 4;
    return uint64_t(little32(b, 10)) + rowBytes * height <= b.size();
}

uint32_t big32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// Takes the empty image-data chunks out of a PNG. They add nothing to the pixel stream, but the
// decoder copies an empty first one into a buffer it has not made yet (a null pointer).
void dropEmptyPngData(std::string& b) {
    if (b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return;
    }
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const uint64_t length = big32(b, at);
        if (length == 0 && b.compare(at + 4, 4, "IDAT") == 0) {
            b.erase(at, 12);
            continue;
        }
        at += 12 + length;  // a chunk that runs past the end is the decoder's to report
    }
}

// The bytes of the file decoded into four channels, or the reason it cannot be.
uint8_t* decode(const std::filesystem::path& source, int& w, int& h, int& channels, const char*& reason) {
    std::optional<std::string> bytes = readFileBytes(source);
    if (!bytes) {
        reason = "can't fopen";
        return nullptr;
    }
    dropEmptyPngData(*bytes);
    // Judged by the bytes, not the name: a TGA called .png would otherwise make the decoder size
    // its pixels from the header before it finds them missing.
    if ((tgaBytes(*bytes) && !tgaWhole(*bytes)) || !bmpWhole(*bytes)) {
        reason = "file cut short";
        return nullptr;
    }
    if (bytes->size() > size_t(std::numeric_limits<int>::max())) {
        reason = "file too large";
        return nullptr;
    }
    uint8_t* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), int(bytes->size()), &w,
                                             &h, &channels, 4);
    if (!decoded) {
        reason = stbi_failure_reason();
    }
    return decoded;
}

}  // namespace

void ImageData::releasePixels(void* block) { stbi_image_free(block); }

bool ImageData::load(const std::filesystem::path& file) {
    const std::filesystem::path source = resolveShared(file);
    int w = 0;
    int h = 0;
    int channels = 0;
    const char* reason = nullptr;
    uint8_t* decoded = decode(source, w, h, channels, reason);
    if (!decoded) {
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
