/*
 * Reads and writes the updater's text formats: the channel file, the manifest and the two lists of
 * installed files. Both parsers clear their output, read the JSON inside a try block, and check
 * versions, paths and hashes with the small predicates above them; on failure the output is empty
 * again and the error says why. What writeInstalledJson writes has the shape parseManifest reads,
 * so one parser serves both a release's manifest and installed.json.
 */
#include "update/update_formats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>
#include <vector>

namespace vexa::update {

namespace {

bool isDigits(const std::string& part) {
    // Six digits at most keeps a part within 999999, far below the 32-bit limit that readPart
    // falls back to 0 on.
    return !part.empty() && part.size() <= 6 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one part as a from-chars reader does: no digits or a value beyond 32 bits give 0.
int32_t readPart(const char*& at, const char* end) {
    int32_t value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error == std::errc::invalid_argument) {
        return 0;
    }
    // Even when out of range, from_chars moves past all the digits, so the next part is read from
    // the right place. With no digits the position stays put and later parts read 0 as well:
    // "1.x.3" counts as 1, 0, 0, and "1.2" equals "1.2.0".
    at = next;
    if (error == std::errc::result_out_of_range) {
        value = 0;
    }
    if (at != end && *at == '.') {
        ++at;
    }
    return value;
}

// Names that a manifest never installs: the install's own lists, the uninstaller and the
// staging folder (a member named like the folder itself would collide with it).
bool isSkippedName(const std::string& name) {
    // The last test is a prefix match that includes the slash, so ".update/x" is skipped while
    // ".updates/x" is not.
    return name == "installed.json" || name == "installed.txt" || name == "Uninstall.exe" || name == ".update" ||
           name.rfind(".update/", 0) == 0;
}

std::string backslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace

bool isVersion(const std::string& text) {
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const size_t dot = text.find('.', start);
        const bool last = part == 2;
        if (last != (dot == std::string::npos)) {
            return false;
        }
        const size_t end = last ? text.size() : dot;
        if (!isDigits(text.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Parts are compared as numbers from left to right, so "1.10.0" is newer than "1.9.0" although it
// sorts lower as text. The first difference decides.
int compareVersions(const std::string& a, const std::string& b) {
    const char* atA = a.data();
    const char* atB = b.data();
    for (int part = 0; part < 3; ++part) {
        const int32_t partA = readPart(atA, a.data() + a.size());
        const int32_t partB = readPart(atB, b.data() + b.size());
        if (partA != partB) {
            return partA < partB ? -1 : 1;
        }
    }
    return 0;
}

bool isSafeRelativePath(const std::string& path) {
    if (path.empty() || path.size() > 400 || path[0] == '/') {
        return false;
    }
    for (const char c : path) {
        // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would look
        // like control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        // Refusing the colon rules out drive letters, and refusing the backslash leaves '/' as the
        // only separator, which the split below relies on.
        if (byte < 0x20 || c == '\\' || c == ':' || c == '"' || c == '*' || c == '<' || c == '>' || c == '?' ||
            c == '|') {
            return false;
        }
    }
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a doubled or trailing slash, as in "a//b" or "a/". Refusing
        // ".." keeps the joined path from climbing out of its folder.
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

bool isHashText(const std::string& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool parseChannelFile(const std::string& text, ChannelInfo& out, std::string& error) {
    out = {};
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        // at() throws on a missing key and get() on a wrong type, so these four fields are
        // required; the catch below turns either into the error text.
        out.product = json.at("product").get<std::string>();
        out.version = json.at("version").get<std::string>();
        out.manifest = json.at("manifest").get<std::string>();
        out.manifestHash = json.at("manifest_hash").get<std::string>();
        // Notes are optional: a missing or odd-shaped value is passed over, and so is a single
        // note that is not a string, without failing the file.
        const auto notes = json.find("notes");
        if (notes != json.end() && notes->is_object()) {
            for (const auto& [language, value] : notes->items()) {
                if (value.is_string()) {
                    out.notes[language] = value.get<std::string>();
                }
            }
        }
    } catch (const std::exception& e) {
        out = {};
        error = e.what();
        return false;
    }
    // A hash names an object's URL and is compared as text: only the exact lower-case form passes.
    if (!isVersion(out.version) || !isSafeRelativePath(out.manifest) || !isHashText(out.manifestHash)) {
        out = {};
        error = "bad channel file";
        return false;
    }
    return true;
}

// Outermost first, without the path itself: "a/b/c.txt" gives "a" and "a/b", and a bare file name
// gives nothing.
std::vector<std::string> parentFolders(const std::string& path) {
    std::vector<std::string> folders;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        folders.push_back(path.substr(0, slash));
    }
    return folders;
}

bool parseManifest(const std::string& text, Manifest& out, std::string& error) {
    out = {};
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (json.contains("product")) {
            out.product = json.at("product").get<std::string>();
        }
        out.version = json.at("version").get<std::string>();
        if (!isVersion(out.version)) {
            // The message is built before the reset, which would clear the version it quotes.
            error = "bad version " + out.version;
            out = {};
            return false;
        }
        for (const auto& [name, value] : json.at("files").items()) {
            // This comes before the skip, so one unsafe name rejects the whole manifest. A skipped
            // name's value is never looked at.
            if (!isSafeRelativePath(name)) {
                error = "unsafe path " + name;
                out = {};
                return false;
            }
            if (isSkippedName(name)) {
                continue;
            }
            // A size is a whole number: the library's conversion of a float out of range is undefined.
            const auto bytes = [](const nlohmann::json& v) {
                if (v.is_number_float()) {
                    throw std::runtime_error("a file size that is not a whole number");
                }
                return v.get<uint64_t>();
            };
            FileEntry entry;
            entry.size = bytes(value.at(0));
            entry.hash = value.at(1).get<std::string>();
            // The third number may be absent, as it is in the entries writeInstalledJson writes;
            // the packed size is then 0.
            entry.packedSize = value.size() >= 3 ? bytes(value.at(2)) : 0;
            if (!isHashText(entry.hash)) {
                error = "bad hash for " + name;
                out = {};
                return false;
            }
            out.files.emplace(name, entry);
        }
        // One path cannot be a file and hold files: no install could have both.
        for (const auto& [name, entry] : out.files) {
            for (const std::string& folder : parentFolders(name)) {
                if (out.files.count(folder) > 0) {
                    error = folder + " is both a file and a folder";
                    out = {};
                    return false;
                }
            }
        }
    } catch (const std::exception& e) {
        out = {};
        error = e.what();
        return false;
    }
    return true;
}

std::string writeInstalledJson(const Manifest& manifest) {
    // Strings go through the JSON library so that quotes and control characters are escaped. The
    // packed size is left out, so reading the text back gives 0 for it.
    std::string text = "{\"product\": " + nlohmann::json(manifest.product).dump() +
                       ", \"version\": " + nlohmann::json(manifest.version).dump() + ", \"files\": {\n";
    size_t index = 0;
    for (const auto& [path, entry] : manifest.files) {
        text += "  " + nlohmann::json(path).dump() + ": [" + std::to_string(entry.size) + ", " +
                nlohmann::json(entry.hash).dump() + "]";
        // JSON allows no comma after the last entry, so the counter is raised first and compared
        // with the total.
        text += ++index < manifest.files.size() ? ",\n" : "\n";
    }
    text += "}}\n";
    return text;
}

std::string writeInstalledTxt(const Manifest& manifest) {
    std::set<std::string> folders;
    std::string text;
    for (const auto& [path, entry] : manifest.files) {
        text += backslashes(path) + "\r\n";
        for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            // A folder already in the set was added together with its parents, so the climb can
            // stop there.
            if (!folders.insert(path.substr(0, slash)).second) {
                break;
            }
        }
    }
    std::vector<std::string> ordered(folders.begin(), folders.end());
    // More slashes means deeper, so a subfolder comes before its parent. The stable sort keeps the
    // set's alphabetical order among folders of equal depth.
    std::stable_sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const std::string& folder : ordered) {
        text += backslashes(folder) + "\\\r\n";
    }
    return text;
}

}  // namespace vexa::update
