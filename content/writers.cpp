/*
 * Writes bytes, text, JSON and images to disk, making the target's parent folders first. Text and
 * JSON pass down through writeBytes, while the image writers hand their pixels to stb_image_write.
 * A failure that check sees becomes a std::runtime_error naming the path.
 */
#include "pack.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fstream>
#include <stdexcept>

namespace content {
namespace {

void makeParent(const std::filesystem::path& path) {
    // A bare file name has an empty parent, so there is no folder to make.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
}

void check(bool ok, const std::filesystem::path& path) {
    if (!ok) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

void writeBytes(const std::filesystem::path& path, const void* data, size_t size) {
    makeParent(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    check(bool(out), path);
}

void writeText(const std::filesystem::path& path, std::string_view text) {
    writeBytes(path, text.data(), text.size());
}

void writeJson(const std::filesystem::path& path, const nlohmann::json& value, int indent) {
    writeText(path, value.dump(indent));
}

void writePng(const std::filesystem::path& path, const Image& image) {
    makeParent(path);
    // The stride is width * channels, so rows must lie without padding: 256 pixels of 4 channels
    // take 1024 bytes.
    check(stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                         image.width * image.channels) != 0,
          path);
}

void writeTga(const std::filesystem::path& path, const Image& image) {
    makeParent(path);
    // A global of the library, set before the call that reads it: 0 writes plain pixels without
    // run-length packing.
    stbi_write_tga_with_rle = 0;
    check(stbi_write_tga(path.c_str(), image.width, image.height, image.channels, image.pixels.data()) != 0, path);
}

void writeBmp(const std::filesystem::path& path, const Image& image) {
    makeParent(path);
    check(stbi_write_bmp(path.c_str(), image.width, image.height, image.channels, image.pixels.data()) != 0, path);
}

}  // namespace content
