// What the seed writers of this folder share: the folder named on their command line, made on
// the way, and whole files written into it.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vexa::fuzz {

// The seed folder given as the only argument, made; nothing when the arguments are wrong.
inline std::optional<std::filesystem::path> seedFolder(int argc, char** argv) {
    if (argc != 2) {
        return std::nullopt;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeSeed(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace vexa::fuzz
