/*
 * Mirrors the pack as real folders holding one symlink per file, which write, remove and restore
 * then swap out one at a time.
 */
#include "support/pack_copy.h"

namespace vexa::test {

namespace fs = std::filesystem;

PackCopy::PackCopy() {
    // A relative link target is resolved from the link's own folder, so the links are given
    // absolute ones.
    const fs::path from = fs::absolute(packData());
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path to = dir_.path() / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(to);
        } else {
            fs::create_symlink(entry.path(), to);
        }
    }
}

void PackCopy::write(const std::string& file, const std::string& bytes) const {
    // Writing through the link would truncate the pack's own file, so the link goes first.
    remove(file);
    writeFile(assets() / file, bytes);
}

void PackCopy::remove(const std::string& file) const { fs::remove(assets() / file); }

void PackCopy::restore(const std::string& file) const {
    remove(file);
    fs::create_symlink(fs::absolute(packAssets() / file), assets() / file);
}

std::string PackCopy::original(const std::string& file) const { return readFile(packAssets() / file); }

}  // namespace vexa::test
