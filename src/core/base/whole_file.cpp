/*
 * Reads regular files whole into strings, and parses JSON from a complete text after ruling out
 * zero bytes.
 */
#include "core/base/whole_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace vexa {

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets failbit on bytes, not badbit on in, so it gives an empty string rather
    // than nothing.
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(bytes).str();
}

nlohmann::json parseJsonStrict(std::string_view text) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) {
        throw nlohmann::json::parse_error::create(
            101, zero + 1, "syntax error while parsing value - a zero byte in the text", nullptr);
    }
    return nlohmann::json::parse(text, nullptr, true, false);
}

}  // namespace vexa
