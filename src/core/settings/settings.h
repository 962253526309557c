// Settings: the player's settings record, read from and written to settings.json.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vexa {

struct Settings {
    // The defaults below; the edition's hook and the load adjust them.
    Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
    Settings(Settings&&) = default;
    // Member-wise; the source's extra is left null.
    Settings& operator=(Settings&&) = default;

    // Reads settings.json strictly. False when it is no regular file that can be read (record
    // unchanged, nothing logged) or is invalid (warning, the defaults, the file kept as
    // settings.json.invalid). A number a field cannot hold reads as its default with a warning.
    bool load(const std::filesystem::path& path);
    // Writes the record with byte-sorted keys through a temporary file renamed over the old one.
    // False with a warning when the folder cannot be made, the file cannot be written or the
    // target is not a regular file (a device, a FIFO or a folder is never replaced).
    bool save(const std::filesystem::path& path) const;
    // The text save writes: 2-space indent, byte-sorted keys, no final newline.
    std::string toJson() const;

    int32_t difficulty = 1;               // 0..2, 3 through a hidden sequence
    int32_t lives = 3;                    // lives at a new game
    int32_t credits = 2;                  // continues at a new game
    int32_t violence = 3;                 // 0..3
    int32_t textureDetail = 1;            // 0, 1
    int32_t atmosphereDetail = 2;         // 0..4
    int32_t lightsDetail = 2;             // 0..2
    int32_t shadowsDetail = 1;            // 0, 1
    float brightness = 0.0f;              // copied into each frame's RenderWorld
    float contrast = 1.0f;                // copied into each frame's RenderWorld
    int32_t musicVolume = 10;             // 0..10, 0 stops the music
    int32_t windowWidth = 1280;           // windowed size in points
    int32_t windowHeight = 960;           // windowed size in points
    bool fullscreen = false;              // full screen at start-up
    int32_t fullscreenWidth = 0;          // 0 = the desktop's size
    int32_t fullscreenHeight = 0;         // 0 = the desktop's size
    bool vsync = true;                    // swap interval 1
    int32_t frameRateCap = 0;             // frames per second, 0 = no cap
    std::string language = "en";          // lang/<language>.json
    std::string renderPipeline = "classic";  // the render pipeline's name
    bool widescreen = true;               // wide-screen picture
    bool emulate16BitTextureAlpha = true;  // handed to the classic pipeline
    bool checkUpdates = true;             // start the updater at start-up
    std::string updateChannel = "stable";  // update channel name
    nlohmann::json extra = nlohmann::json::object();  // carried through load and save untouched
    bool hadFullscreenWidth = false;      // not a key: the last file read held "fullscreenWidth"
};

// <application-data folder>/<name>/settings.json; name is the edition's name ("TheVexaDemo").
std::filesystem::path settingsPath(const std::string& name);

}  // namespace vexa
