// The menu's pictures: the atlas omisc.tga (the menu fonts' glyphs, the hero selection's four
// player markers and the spotlight's beam) and the small corner logo an edition may show on the
// title page.
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace content {
namespace {

using nlohmann::json;

constexpr std::string_view kGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.*0123456789'";
constexpr int kCellWidth = 19;
constexpr int kCellHeight = 16;
constexpr int kCellsPerRow = 13;  // 1 + 13 x 19 = 248 of the 256 columns

uint8_t byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void blendPixel(Image& image, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = image.at(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = std::max(p[3], a);
}

const std::array<std::string_view, 7>* menuLetter(char c) {
    static const std::array<std::string_view, 7> apostrophe = {"  ## ", "  #  ", " #   ", "     ",
                                                               "     ", "     ", "     "};
    return c == '\'' ? &apostrophe : hudLetter(c);
}

// One glyph at twice the pack letters' size in its cell: white ink shaded toward its foot, with a
// dark outline so the tinted rows read over the lit set.
void drawGlyph(Image& atlas, int cell, char c) {
    const auto* letter = menuLetter(c);
    if (letter == nullptr) return;
    const int x0 = 1 + (cell % kCellsPerRow) * kCellWidth + 4;
    const int y0 = 1 + (cell / kCellsPerRow) * kCellHeight + 1;
    const auto ink = [&](int x, int y) {
        return x >= 0 && x < 10 && y >= 0 && y < 14 && (*letter)[size_t(y / 2)][size_t(x / 2)] == '#';
    };
    for (int y = -1; y < 15; ++y) {
        for (int x = -1; x < 11; ++x) {
            if (ink(x, y)) {
                const auto shade = uint8_t(255 - 5 * y);
                blendPixel(atlas, x0 + x, y0 + y, shade, shade, shade, 255);
            } else if (ink(x - 1, y) || ink(x + 1, y) || ink(x, y - 1) || ink(x, y + 1)) {
                blendPixel(atlas, x0 + x, y0 + y, 0, 0, 0, 200);
            }
        }
    }
}

// Player j's marker: a white arrow pointing down with the player's number cut into it, for the
// hero selection to tint with the player's colour.
void drawMarker(Image& atlas, int j) {
    const int u0 = 44 * j;
    const int v0 = 50;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 44; ++x) {
            const float cx = float(x) - 21.5f;
            const bool body = y < 22 && std::abs(cx) < 12.0f;
            const bool head = y >= 18 && y < 38 && std::abs(cx) < float(38 - y) * 1.05f;
            if (body || head) {
                const float light = 1.0f - 0.35f * float(y) / 40.0f;
                blendPixel(atlas, u0 + x, v0 + y, byte(light), byte(light), byte(light), 255);
            }
        }
    }
    const uint8_t black[4] = {20, 20, 20, 255};
    drawPackText(atlas, u0 + 17, v0 + 4, std::string(1, char('1' + j)), 2, black);
}

// The spotlight's beam: a soft cone from the sprite's top-right corner widening to its bottom
// left, black outside, as it is drawn additively.
void drawBeam(Image& atlas) {
    const int u0 = 0, v0 = 91, w = 80, h = 78;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = float(w - 1 - x) / float(w), dy = float(y) / float(h);
            const float along = std::sqrt(dx * dx + dy * dy) / 1.4142f;  // 0 at the lamp, 1 at the far corner
            const float angle = std::atan2(dy, dx) - 0.785398f;         // 0 on the diagonal
            const float width = 0.08f + 0.3f * along;
            const float edge = std::clamp(1.0f - std::abs(angle) / width, 0.0f, 1.0f);
            const float fade = std::clamp(1.0f - along, 0.0f, 1.0f);
            const float level = edge * edge * fade * (0.35f + 0.65f * fade) * 0.8f;
            uint8_t* p = atlas.at(u0 + x, v0 + y);
            p[0] = p[1] = byte(level);
            p[2] = byte(level * 1.05f);
            p[3] = 255;
        }
    }
}

Image menuAtlas() {
    Image atlas(256, 256, 4);
    for (size_t i = 0; i < kGlyphs.size(); ++i) drawGlyph(atlas, int(i), kGlyphs[i]);
    for (int j = 0; j < 4; ++j) drawMarker(atlas, j);
    drawBeam(atlas);
    return atlas;
}

// The corner logo: the game's name in gold on a dark red plate.
Image cornerLogo() {
    Image image(112, 24, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool rim = x < 2 || y < 2 || x >= image.width - 2 || y >= image.height - 2;
            uint8_t* p = image.at(x, y);
            p[0] = rim ? 200 : uint8_t(90 - y);
            p[1] = rim ? 150 : 10;
            p[2] = rim ? 40 : 16;
            p[3] = 255;
        }
    }
    const uint8_t gold[4] = {250, 205, 70, 255};
    drawPackText(image, 8, 5, "THE VEXA", 2, gold);
    return image;
}

}  // namespace

void writeMenuPictures(const Pack& pack) {
    writeTga(pack.asset("textures/original/omisc.tga"), menuAtlas());
    writeTga(pack.asset("textures/original/menu_corner.tga"), cornerLogo());
    addTextureEntries(pack, json{{"omisc.tga", {{"png", "omisc.tga"}}}, {"menu_corner.tga", {{"png", "menu_corner.tga"}}}});
}

}  // namespace content
