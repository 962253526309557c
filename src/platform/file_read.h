// Reading a whole regular file in one go, with as few system calls as the system allows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace vexa {

// Replaces bytes with the whole of the regular file at path: opened, sized from the open file,
// read and closed. False, with bytes emptied, when it cannot be opened or read, is not a regular
// file, or is larger than maxSize bytes.
bool readRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes, size_t maxSize);

}  // namespace vexa
