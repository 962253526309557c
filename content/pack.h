// The content generator's shared writers. Each kind of content has one source file that writes
// its files through these, so the pack is made the same way, byte for byte, on every run.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// An image in memory: 8-bit channels, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
};

struct Pack {
    std::filesystem::path data;    // <build>/data: SHARED.txt lives here
    std::filesystem::path assets;  // <build>/data/TheVexa/assets

    std::filesystem::path asset(std::string_view relative) const { return assets / relative; }
};

// Writers: each makes the parent folders and throws std::runtime_error on failure.
void writeBytes(const std::filesystem::path& path, const void* data, size_t size);
void writeText(const std::filesystem::path& path, std::string_view text);
void writeJson(const std::filesystem::path& path, const nlohmann::json& value, int indent = 2);
void writePng(const std::filesystem::path& path, const Image& image);
void writeTga(const std::filesystem::path& path, const Image& image);
void writeBmp(const std::filesystem::path& path, const Image& image);

// Draws text (capitals, digits, a few signs) with the pack font's 5 x 7 letters, each texel scale
// pixels square, from (x, y) its top left; other characters leave a gap.
void drawPackText(Image& image, int x, int y, std::string_view text, int scale, const uint8_t (&rgba)[4]);

// The generator's own deterministic random numbers (never the C library's).
struct Random {
    uint32_t state = 12345;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float unit() { return float(next() & 0xFFFF) / 65535.0f; }
};

// The 5 x 7 letter ('#' is ink) of a character of the HUD font's set, or null.
const std::array<std::string_view, 7>* hudLetter(char c);

// Adds entries to the texture index and texts to both language files that earlier writers made.
void addTextureEntries(const Pack& pack, const nlohmann::json& entries);
void addTexts(const Pack& pack, const nlohmann::json& english, const nlohmann::json& italian);

// The frames of a generated video: a size, a rate, a count and the painter of frame n (RGB).
struct VideoFrames {
    int width;
    int height;
    int fps;
    int count;
    std::function<Image(int)> paint;
};

// The frames as an MPEG-1 program stream; returns the file's bytes.
std::vector<uint8_t> encodeMpeg1(const VideoFrames& frames);

// One function per kind of content; main.cpp calls them in order.
void writeLanguages(const Pack& pack);
void writeFontAtlas(const Pack& pack);
void writeFontMetrics(const Pack& pack);
void writeMovesPages(const Pack& pack);
void writeTextures(const Pack& pack);
void writeModelTextures(const Pack& pack);  // after writeTextures: adds to its table
void writeSharedFiles(const Pack& pack);
void writeInputDefaults(const Pack& pack);
void writeVideos(const Pack& pack);
void writeSounds(const Pack& pack);
void writeModels(const Pack& pack);
void writeBrokenModels(const Pack& pack);
void writeOverlayModels(const Pack& pack);
void writeStages(const Pack& pack);
void writeEnemyArena(const Pack& pack);
// The test arenas' floor outline (x-z corners) and a wall from a to b, 5 m high from y -1.
nlohmann::json arenaQuad(double x0, double z0, double x1, double z1);
nlohmann::json arenaWall(double ax, double az, double bx, double bz);
void writeHeroArena(const Pack& pack);
void writeAutoplayStages(const Pack& pack);
void writeStageScene(const Pack& pack);  // after writeStages: extends stage1.json
void writeScriptStages(const Pack& pack);  // the scripted stages' scene models
void writeDiscoAndSiteStages(const Pack& pack);  // the disco's and the demolition site's scenes
void writeStage1bYard(const Pack& pack);  // stage1b: its yard, the helicopter and the overlay's rig and flight
// The story stages stage2 to stage6 and the own scenes of stage4c and stage6b; after
// writeTextures: adds to its table.
void writeStoryStages(const Pack& pack);
void writeStageEffects(const Pack& pack);  // after writeTextures: adds to its table
void writeEffectModels(const Pack& pack);
void writePickups(const Pack& pack);  // after writeTextures: adds to its table
void writeCharacters(const Pack& pack);
void writeBossLook(const Pack& pack);  // after writeTextures: adds to its table
void writeGunners(const Pack& pack);  // after writeCharacters: builds on thug.json and cj100.glb
// A hero model's root extras with the hero's own combo hits added.
nlohmann::json withHeroHits(nlohmann::json extras);
// Holds (holds.cpp): a holder's reach and a held body's lean on a model's root, each front and
// back; alfred's throw hits; the enemies' held and thrown clips; the gunner.
struct HoldReach {
    float reachFront, reachBack, leanFront, leanBack;
};
constexpr HoldReach kMaxHold{0.05f, 0.1f, 0.12f, -0.08f};
constexpr HoldReach kBruteHold{0.05f, 0.05f, 0.12f, 0.06f};
nlohmann::json withHoldReach(nlohmann::json extras, const HoldReach& hold);
nlohmann::json withThrowHits(nlohmann::json extras);
void addHeldClips(nlohmann::json& anims);
void writeMenuModels(const Pack& pack);
void writeFrontendPictures(const Pack& pack);
void writeFrontendTexts(const Pack& pack);
void writeStoryMap(const Pack& pack);
void writeIntroPack(const Pack& pack);
void writeMenuPictures(const Pack& pack);
void writeMenuTexts(const Pack& pack);
// The glyph atlas panels1.tga as writeFontAtlas writes it.
Image fontAtlasPicture();
// A fighter's 128 x 128 skin in five colours (skin, shirt, trousers, boots, hair), as the
// fighters' own skins are painted.
Image fighterSkinPicture(const std::array<std::array<uint8_t, 3>, 5>& colours, uint32_t seed);
// The playroom's enemy characters not described elsewhere; after writeGunners: builds on the
// thug's, brute's and gunner's descriptions.
void writePlayroomCast(const Pack& pack);
// A face in the portrait corner (u 0.7617 to 0.9531, v 0.0078 to 0.2187) of a 128 x 128 skin.
void paintSkinPortrait(Image& skin, const uint8_t (&skinRgb)[3], const uint8_t (&hairRgb)[3],
                       const uint8_t (&shirtRgb)[3]);
// After writeLanguages, writeFontAtlas and writeCharacters: the overlays' portraits and texts.
void writeHudPack(const Pack& pack);
// After writeStageScene and writeHudPack: the hints' pictures and arrows, the animated title.
void writeHintsPack(const Pack& pack);
void writeSelectionPack(const Pack& pack);
// The four players' marker cells of powups.bmp (u 44j..44j+43, v 172..211).
void drawPlayerMarkers(Image& sheet);

}  // namespace content
