/*
 * Turns the names used by the game into file paths under one asset root, with an optional overlay
 * folder that is asked first for models, audio, textures and videos. A load chooses the root and
 * fills the texture table from its index; the lookups then only read the root, the table and the
 * overlay, so load has to succeed before them. Names are mostly reduced to a common key, so case
 * and spaces do not matter. Models, audio and videos yield a path even when no file is there,
 * whereas a texture found in neither overlay nor index yields none.
 */
#include "core/assets/assets.h"

#include "core/base/log.h"
#include "core/base/whole_file.h"
#include "core/assets/shared_files.h"
#include "platform/process.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int searchLevels = 8;  // the start folder and its 7 nearest ancestors

// Every existence test of the index: absence and any other file-system error alike mean
// "not there", so a locked or unreadable folder never ends a running game.
bool existsOnDisk(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Takes the name as it stands, without assetKey, so group and folder names must match the disk's
// spelling where the file system tells case apart.
fs::path component(std::string_view name) { return fs::path(std::string(name)); }

// The key without its extension: cut before the last ".", when there is one.
std::string stemOf(const std::string& key) {
    // Only the last extension goes: "hero.v2.tga" becomes "hero.v2".
    const size_t dot = key.rfind('.');
    return dot == std::string::npos ? key : key.substr(0, dot);
}

fs::path executableFolder() { return executableFile().parent_path(); }

fs::path workingFolder() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    // An empty path makes findAssetRoot end at once with no result, so a failure here counts as
    // not found.
    return ec ? fs::path() : here;
}

// The data folder of SHARED.txt: the parent of the root's parent, whatever form the root was given in.
fs::path sharedFolderOf(const fs::path& root) {
    std::error_code ec;
    fs::path full = fs::absolute(root, ec);
    // With an error the result of fs::absolute is of no use, so the root is taken as given.
    if (ec) {
        full = root;
    }
    full = full.lexically_normal();
    // A trailing separator leaves an empty last part. Without this step "/g/data/TheVexa/assets/"
    // would end at "/g/data/TheVexa" below, instead of "/g/data".
    if (!full.has_filename()) {
        full = full.parent_path();
    }
    return full.parent_path().parent_path();
}

}  // namespace

std::string assetKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // above 127 can be. "Hero Body.TGA" becomes "hero_body.tga".
        c = char(std::tolower(static_cast<unsigned char>(c)));
        if (c == ' ') {
            c = '_';
        }
    }
    return key;
}

std::optional<fs::path> findAssetRoot(const fs::path& start) {
    fs::path d = start;
    for (int level = 0; level < searchLevels && !d.empty(); ++level) {
        // Both layouts are tried at one level before going up, so the nearest folder wins. The
        // test asks for the index file, so an unrelated "assets" folder is passed over.
        for (const fs::path& candidate : {d / "data" / "TheVexa" / "assets", d / "assets"}) {
            if (existsOnDisk(candidate / "textures" / "index.json")) {
                return candidate;
            }
        }
        const fs::path parent = d.parent_path();
        // The top of a file system is its own parent and would repeat until the levels ran out. A
        // relative path becomes empty instead and ends the loop by its condition.
        if (parent == d) {
            break;
        }
        d = parent;
    }
    return std::nullopt;
}

bool Assets::load(const fs::path& given) {
    // Emptied first, so that a failed load leaves no entries of an earlier root behind.
    textures_.clear();
    if (!given.empty()) {
        // A given folder is taken without a search; if it has no index, the load fails rather than
        // falling back to another root.
        root_ = given;
    } else {
        std::optional<fs::path> found = findAssetRoot(executableFolder());
        if (!found) {
            found = findAssetRoot(workingFolder());
        }
        if (!found) {
            logError("assets folder not found (looked upward from the executable and the working directory)");
            return false;
        }
        root_ = *found;
    }
    if (!readTextureIndex(root_ / "textures" / "index.json")) {
        return false;
    }
    logInfo("assets: {} ({} textures)", root_.string(), textures_.size());
    loadSharedFiles(sharedFolderOf(root_));
    return true;
}

// Reads textures/index.json: "textures" as an object (its names are the keys) or an array (the
// decimal indices are the keys). A file that is not what the game expects fails the load with
// the reader's message instead of ending the program.
bool Assets::readTextureIndex(const fs::path& file) {
    const std::optional<std::string> bytes = readFileBytes(file);
    if (!bytes) {
        logError("missing {}", file.string());
        return false;
    }
    try {
        const json doc = parseJsonStrict(*bytes);
        // A null document passes and, like a missing or null "textures", makes a valid index of no
        // textures.
        if (!doc.is_null() && !doc.is_object()) {
            throw std::runtime_error("the top level is not an object");
        }
        const json* list = nullptr;
        if (doc.is_object()) {
            const auto member = doc.find("textures");
            if (member != doc.end()) {
                list = &*member;
            }
        }
        if (list && !list->is_null() && !list->is_object() && !list->is_array()) {
            throw std::runtime_error("\"textures\" is neither an object nor an array");
        }
        if (list && !list->is_null()) {
            size_t index = 0;
            for (auto it = list->begin(); it != list->end(); ++it, ++index) {
                // Keys are stored as written, while lookups go through assetKey. The index
                // therefore has to use lower case and underscores for its entries to be found. An
                // array's first two elements get the keys "0" and "1".
                const std::string key = list->is_object() ? it.key() : std::to_string(index);
                const json& element = it.value();
                if (!element.is_object()) {
                    throw std::runtime_error("texture \"" + key + "\" is not an object");
                }
                TextureEntry entry;
                if (const auto png = element.find("png"); png != element.end()) {
                    // A missing "png" is accepted, but one that is not a string throws and fails
                    // the whole load through the handler below.
                    entry.png = png->get<std::string>();
                }
                if (const auto hires = element.find("hires"); hires != element.end()) {
                    if (!hires->is_object()) {
                        throw std::runtime_error("\"hires\" of texture \"" + key + "\" is not an object");
                    }
                    if (const auto png = hires->find("png"); png != hires->end()) {
                        entry.hires = png->get<std::string>();
                    }
                }
                textures_[key] = std::move(entry);
            }
        }
    } catch (const std::exception& e) {
        logError("assets: {} is invalid ({})", file.string(), e.what());
        // Drops the entries read before the fault, so half an index is never used.
        textures_.clear();
        return false;
    }
    return true;
}

void Assets::setOverlay(const fs::path& folder) {
    if (folder.empty()) {
        return;
    }
    // Only the variable's presence counts, so even a value of "0" keeps the overlay off. This
    // return, like the one for an empty folder, leaves an overlay set earlier in place.
    if (std::getenv("VEXA_NO_HERO_OVERLAY")) {
        logInfo("assets: overlay {} off (VEXA_NO_HERO_OVERLAY)", folder.string());
        return;
    }
    overlay_ = folder;
}

fs::path Assets::gameDataPath(std::string_view name) const { return root_ / "gamedata" / component(name); }

bool Assets::hasHires(std::string_view name) const {
    // Looks for the exact key only, without the other extensions that findTexture tries, and does
    // not ask the overlay.
    const auto found = textures_.find(assetKey(name));
    return found != textures_.end() && !found->second.hires.empty();
}

fs::path Assets::modelPath(std::string_view group, std::string_view name) const {
    if (!overlay_.empty()) {
        // The extension in the name is replaced: "Max.tga" looks for "max.glb" in the group's
        // folder.
        const fs::path file = overlay_ / "models" / component(group) / (stemOf(assetKey(name)) + ".glb");
        if (existsOnDisk(file)) {
            return file;
        }
    }
    return baseModelPath(group, name);
}

fs::path Assets::baseModelPath(std::string_view group, std::string_view name) const {
    return root_ / "models" / component(group) / (stemOf(assetKey(name)) + ".glb");
}

fs::path Assets::audioPath(std::string_view folder, std::string_view name) const {
    // The key keeps its extension here, unlike for models and videos, so the name must carry the
    // right one.
    const std::string key = assetKey(name);
    if (!overlay_.empty()) {
        const fs::path file = overlay_ / "audio" / component(folder) / key;
        if (assetExists(file)) {
            return file;
        }
    }
    return root_ / "audio" / component(folder) / key;
}

fs::path Assets::musicPath(std::string_view name) const { return audioPath("music", name); }

fs::path Assets::soundPath(std::string_view name) const { return audioPath("sfx", name); }

const Assets::TextureEntry* Assets::findTexture(const std::string& key) const {
    const std::string stem = stemOf(key);
    // The exact key comes first, then the stem as .bmp, then as .tga: "wall.png" can find
    // "wall.bmp", which wins over "wall.tga". The returned pointer aims into textures_ and must
    // not be kept across another load.
    for (const std::string& candidate : {key, stem + ".bmp", stem + ".tga"}) {
        const auto found = textures_.find(candidate);
        if (found != textures_.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

std::optional<fs::path> Assets::indexedTexturePath(std::string_view name) const {
    const TextureEntry* entry = findTexture(assetKey(name));
    if (!entry) {
        return std::nullopt;
    }
    // The hires file is preferred whenever the index names one; the disk is not asked, so the path
    // may lead to a missing file.
    if (!entry->hires.empty()) {
        return root_ / "textures" / "hires" / component(entry->hires);
    }
    return root_ / "textures" / "original" / component(entry->png);
}

std::optional<fs::path> Assets::texturePath(std::string_view name) const {
    if (!overlay_.empty()) {
        // An overlay texture must match the full key with its extension; the .bmp and .tga
        // alternatives apply to the index only.
        const fs::path file = overlay_ / "textures" / assetKey(name);
        if (assetExists(file)) {
            return file;
        }
    }
    return indexedTexturePath(name);
}

std::vector<std::string> Assets::textureNames() const {
    std::vector<std::string> names;
    names.reserve(textures_.size());
    for (const auto& [key, entry] : textures_) {
        names.push_back(key);
    }
    // Sorting makes the order independent of the table's own. It compares text, so the key "10"
    // comes before "2".
    std::sort(names.begin(), names.end());
    return names;
}

fs::path Assets::videoPath(std::string_view name) const {
    const std::string stem = stemOf(assetKey(name));
    std::vector<fs::path> folders;
    if (!overlay_.empty()) {
        folders.push_back(overlay_ / "video");
    }
    folders.push_back(root_ / "video");
    // The folder counts more than the format: an overlay .mpg is taken before an .mp4 under the
    // root.
    for (const fs::path& folder : folders) {
        for (const char* extension : {".mp4", ".mpg"}) {
            const fs::path file = folder / (stem + extension);
            if (existsOnDisk(file)) {
                return file;
            }
        }
    }
    // With no file found, the caller still gets a path to the .mpg under the root and has to cope
    // with its absence.
    return root_ / "video" / (stem + ".mpg");
}

}  // namespace vexa
