// Decoded images: a texture file turned into RGBA8 pixels (stb_image), its CPU mip chain, and
// the row-sliced upload that keeps each GL call short.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace vexa::gl {

struct ImageData {
    // Decodes path (through the shared-files table) into four channels. On failure logs
    // "texture load failed: <path> (<reason>)" and leaves everything as it was.
    bool load(const std::filesystem::path& file);
    // Box-filters the CPU mip levels 1, 2, ... down to 1x1; none for a side that is not a power of two.
    void buildMips();
    void freePixels();

    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;                               // the file had 2 or 4 channels
    std::filesystem::path path;                          // as asked for, before the shared-file redirection
    std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, &releasePixels};  // width x height x 4, rows top first
    std::vector<std::vector<uint8_t>> mips;              // levels 1, 2, ...; each RGBA8, tightly packed

private:
    static void releasePixels(void* block);
};

// One slice of a level: its first row and its number of rows.
struct RowSlice {
    int32_t row = 0;
    int32_t rows = 0;
};

// The slices of a level height rows high, each at most rowsPerSlice rows (none below one row).
std::vector<RowSlice> sliceRows(int32_t height, int32_t rowsPerSlice);

// Uploads one level of the texture bound to GL_TEXTURE_2D slice by slice, with glFlush and a
// yield of the thread after each slice.
void uploadLevelSliced(int rowsPerSlice, int level, int32_t width, int32_t height, const uint8_t* pixels);

}  // namespace vexa::gl
