// The self-updater's formats: the channel file, the manifest (also installed.json), the
// install's file list installed.txt, the version syntax and the safe relative path test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexa::update {

// Size caps of the three texts fetched by the check.
constexpr uint64_t kChannelFileCap = 1048576;
constexpr uint64_t kSignatureCap = 4096;
constexpr uint64_t kManifestCap = 67108864;

struct FileEntry {
    uint64_t size = 0;        // bytes
    std::string hash;         // BLAKE2b-128, 32 lower-case hex digits
    uint64_t packedSize = 0;  // bytes of its .xz object; 0 = not given

    // Two entries are the same file when size and hash are equal; packedSize does not count.
    bool sameFile(const FileEntry& other) const { return size == other.size && hash == other.hash; }
};

struct Manifest {
    std::string product;
    std::string version;
    std::map<std::string, FileEntry> files;  // by relative path, in byte order
};

struct ChannelInfo {
    std::string product;
    std::string version;
    std::string manifest;      // the manifest's path under the channel base
    std::string manifestHash;  // BLAKE2b-128 of the manifest's bytes
    std::map<std::string, std::string> notes;  // release notes by language code
};

// Exactly three dot-separated parts of 1 to 6 ASCII digits.
bool isVersion(const std::string& text);

// -1, 0 or 1: a older than, equal to or newer than b, part by part as whole numbers.
int compareVersions(const std::string& a, const std::string& b);

// 1 to 400 bytes, '/'-separated, no empty, "." or ".." component, nothing a file name may not
// hold on the game's original platform.
bool isSafeRelativePath(const std::string& path);

// The folders a relative path lies in, outermost first: "a/b/c.txt" gives "a" and "a/b".
std::vector<std::string> parentFolders(const std::string& path);

// 32 characters of 0-9 and a-f.
bool isHashText(const std::string& text);

// Both reset the record first; on false, error holds the reason.
bool parseChannelFile(const std::string& text, ChannelInfo& out, std::string& error);
bool parseManifest(const std::string& text, Manifest& out, std::string& error);

// installed.json and installed.txt as the download writes them.
std::string writeInstalledJson(const Manifest& manifest);
std::string writeInstalledTxt(const Manifest& manifest);

}  // namespace vexa::update
