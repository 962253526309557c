/*
 * Turns the fuzzer's bytes into what the readers accept, a file path or a string. The first call
 * for the folder creates one static Scratch, which every later call shares, so an input written
 * under the same relative name replaces the one before it.
 */
#include "fuzz_input.h"

#include <fstream>
#include <random>
#include <system_error>

namespace vexa::fuzz {
namespace {

// Removes the scratch folder when the fuzzer exits normally; a crash leaves it for a look.
struct Scratch {
    Scratch() {
        path = std::filesystem::temp_directory_path() / ("vexa-fuzz-" + std::to_string(std::random_device()()));
        std::error_code error;
        std::filesystem::remove_all(path, error);
        std::filesystem::create_directories(path, error);
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& scratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

std::filesystem::path writeInput(const uint8_t* data, size_t size, const std::filesystem::path& relative) {
    const std::filesystem::path path = scratchFolder() / relative;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Truncation keeps a shorter input from ending in the last one's bytes. The stream closes on
    // return, so the data is flushed before the caller opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::string inputText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace vexa::fuzz
