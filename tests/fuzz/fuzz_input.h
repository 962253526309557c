// What every fuzz target shares: the input written to a file of its own, since the game's readers
// take paths, in a scratch folder of this process that is removed when it exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vexa::fuzz {

// This process's own folder under the temporary folder, made on first use.
const std::filesystem::path& scratchFolder();

// Writes the input to scratchFolder() / relative (its folders made) and returns the full path.
std::filesystem::path writeInput(const uint8_t* data, size_t size, const std::filesystem::path& relative);

// The input as text, for the readers that take a stream.
std::string inputText(const uint8_t* data, size_t size);

}  // namespace vexa::fuzz
