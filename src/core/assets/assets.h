// The asset index: finds the asset folder at start and turns the game's logical names
// (textures, models, music, sounds, videos, game data) into files of that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa {

// The key of a logical name: every byte lower-cased, every blank turned into an underscore.
// The texture cache and the sound code key their own tables with it too.
std::string assetKey(std::string_view name);

// The first folder data/TheVexa/assets or assets holding textures/index.json, looked for in
// start and its 7 nearest ancestors. File-system errors count as "not there".
std::optional<std::filesystem::path> findAssetRoot(const std::filesystem::path& start);

class Assets {
public:
    Assets() = default;

    // Finds the root (given, else searched upward from the executable's folder, then from the
    // working directory), reads textures/index.json and the shared-files table two levels up.
    // False when the run cannot go on; the reason is logged.
    bool load(const std::filesystem::path& given);

    // The start-up's hero overlay: an empty folder leaves no overlay, and VEXA_NO_HERO_OVERLAY
    // keeps it off (logged).
    void setOverlay(const std::filesystem::path& folder);

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& overlay() const { return overlay_; }

    std::filesystem::path gameDataPath(std::string_view name) const;
    bool hasHires(std::string_view name) const;
    std::filesystem::path modelPath(std::string_view group, std::string_view name) const;
    std::filesystem::path baseModelPath(std::string_view group, std::string_view name) const;
    std::filesystem::path musicPath(std::string_view name) const;
    std::filesystem::path soundPath(std::string_view name) const;
    std::optional<std::filesystem::path> indexedTexturePath(std::string_view name) const;
    std::optional<std::filesystem::path> texturePath(std::string_view name) const;
    std::vector<std::string> textureNames() const;
    std::filesystem::path videoPath(std::string_view name) const;

private:
    struct TextureEntry {
        std::string png;    // file under textures/original
        std::string hires;  // file under textures/hires; empty when there is none
    };

    bool readTextureIndex(const std::filesystem::path& file);
    const TextureEntry* findTexture(const std::string& key) const;
    std::filesystem::path audioPath(std::string_view folder, std::string_view name) const;

    std::filesystem::path root_;                             // the asset folder
    std::filesystem::path overlay_;                          // searched first; empty: none
    std::unordered_map<std::string, TextureEntry> textures_; // textures/index.json by key
};

}  // namespace vexa
