// Reading files whole, by their length, and JSON made of all of a text, strictly.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexa {

// Every byte of a regular file (symbolic links followed), zero bytes included. Nothing when the
// path names no regular file: a folder, a device or a FIFO would fail, never end or block.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// One JSON value made of all of text: no comments, nothing after the value. Raises the parser's
// parse error, also for a zero byte, which the parser on its own takes for the end of the text.
nlohmann::json parseJsonStrict(std::string_view text);

}  // namespace vexa
