/*
 * Redirects asset paths to the one stored copy of their content. loadSharedFiles fills a
 * process-wide table with stored paths keyed by listed name relative to the folder; findShared
 * builds a full key with sharedKey, cuts the folder's prefix off and looks up the rest, and
 * assetExists and resolveShared fall back to the given path when that finds nothing. Another load
 * clears the table, which invalidates pointers findShared has handed out.
 */
#include "core/assets/shared_files.h"

#include "core/base/log.h"

#include <cwctype>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace vexa {
namespace {

namespace fs = std::filesystem;

// Written once during start-up, read without a lock afterwards.
struct SharedTable {
    std::unordered_map<std::wstring, fs::path> stored;  // listed key -> stored file
    std::wstring prefix;                                 // key of the SHARED.txt folder, ending in "/"
};

SharedTable& table() {
    static SharedTable shared;
    return shared;
}

// UTF-8 bytes to wide characters; a byte that does not start a valid sequence stands for itself,
// so a malformed name still gets a stable key.
std::wstring widen(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // extra is the number of continuation bytes the lead announces, or -1 when it cannot lead
        // a sequence. For C3 A9, extra is 1 and code starts at 3; the loop makes it (3 << 6) |
        // 0x29 = 0xE9.
        const int extra = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : lead >= 0x80 ? -1 : 0;
        char32_t code = extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : extra == 3 ? (lead & 0x07) : lead;
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only this one byte is consumed, so the next byte is tried as a lead of its own.
            out.push_back(wchar_t(lead));
            ++i;
            continue;
        }
        out.push_back(wchar_t(code));
        i += size_t(extra) + 1;
    }
    return out;
}

void lowerInPlace(std::wstring& text) {
    for (wchar_t& c : text) {
        c = wchar_t(std::towlower(wint_t(c)));
    }
}

// Windows-written names use the backslash; here it is a separator too.
std::string forwardSlashes(std::string text) {
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

fs::path absoluteNormal(const fs::path& p) {
    fs::path full = p;
    if (!p.is_absolute()) {
        std::error_code ec;
        full = fs::absolute(p, ec);
        if (ec) {
            full = p;
        }
    }
    // Slashes are unified before normalising so that "a\..\b" folds to "b" too; the step is purely
    // lexical, so the file need not exist.
    return fs::path(forwardSlashes(full.string())).lexically_normal();
}

}  // namespace

fs::path pathFromUtf8(std::string_view text) {
    // Paths are UTF-8 bytes on this platform.
    return fs::path(std::string(text));
}

std::wstring sharedKey(const fs::path& p) {
    std::wstring key = widen(absoluteNormal(p).generic_string());
    lowerInPlace(key);
    return key;
}

void loadSharedFiles(const fs::path& folder) {
    SharedTable& shared = table();
    shared.stored.clear();
    const fs::path file = folder / "SHARED.txt";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return;
    }
    shared.prefix = sharedKey(folder);
    // The closing slash keeps a neighbour out: with "/data/assets/" as prefix, "/data/assets2/x"
    // does not match.
    if (shared.prefix.empty() || shared.prefix.back() != L'/') {
        shared.prefix.push_back(L'/');
    }
    const fs::path joinFolder = absoluteNormal(folder);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos) {
            continue;
        }
        std::wstring key = widen(forwardSlashes(std::string(line.substr(0, tab))));
        lowerInPlace(key);
        // The listed name is not normalised, so one written with "." or ".." parts does not match
        // a normalised lookup key. A repeated name keeps its last line; the stored path keeps its
        // letter case.
        shared.stored[key] = joinFolder / pathFromUtf8(forwardSlashes(std::string(line.substr(tab + 1))));
    }
    logInfo("shared files: {} stored once ({})", shared.stored.size(), file.string());
}

const fs::path* findShared(const fs::path& p) {
    const SharedTable& shared = table();
    if (shared.stored.empty()) {
        return nullptr;
    }
    const std::wstring key = sharedKey(p);
    // A key no longer than the prefix names the folder itself or something outside it, and would
    // leave nothing to look up.
    if (key.size() <= shared.prefix.size() || key.compare(0, shared.prefix.size(), shared.prefix) != 0) {
        return nullptr;
    }
    const auto found = shared.stored.find(key.substr(shared.prefix.size()));
    return found == shared.stored.end() ? nullptr : &found->second;
}

bool assetExists(const fs::path& p) {
    if (findShared(p)) {
        return true;
    }
    std::error_code ec;
    return fs::exists(p, ec);
}

fs::path resolveShared(const fs::path& p) {
    const fs::path* stored = findShared(p);
    return stored ? *stored : p;
}

}  // namespace vexa
