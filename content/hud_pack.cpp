// The HUD's content: the face in the portrait corner of every skin picture, the overlays'
// portraits (the testbed's overlay, and the HUD tests' overlay_hud with a panels1.tga of its own,
// its bars in green) and the exit menu's texts.
#include "pack.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

void put(Image& image, int x, int y, Rgb c, uint8_t alpha) {
    uint8_t* p = image.at(x, y);
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
    if (image.channels == 4) p[3] = alpha;
}

Rgb shade(Rgb c, float f) {
    const auto s = [f](uint8_t v) { return uint8_t(std::clamp(float(v) * f, 0.0f, 255.0f)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// A head and shoulders over a backdrop in the box (x0, y0, w, h): u and v run 0..1 across it, v
// down. Outside the figure the backdrop, or nothing (alpha 0) when it is null.
void paintFace(Image& image, int x0, int y0, int w, int h, Rgb skin, Rgb hair, Rgb shirt, const Rgb* backdrop) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / float(w);
            const float v = (float(y) + 0.5f) / float(h);
            const float du = (u - 0.5f) / 0.3f;
            const float dv = (v - 0.45f) / 0.36f;
            const bool head = du * du + dv * dv < 1.0f;
            const bool hairCap = head && v < 0.3f + 0.06f * std::fabs(du);
            const bool shoulders = v > 0.8f && std::fabs(u - 0.5f) < 0.45f - (1.0f - v) * 0.6f;
            const bool eye = v > 0.42f && v < 0.5f && (std::fabs(u - 0.38f) < 0.05f || std::fabs(u - 0.62f) < 0.05f);
            const bool mouth = v > 0.62f && v < 0.66f && std::fabs(u - 0.5f) < 0.1f;
            const int px = x0 + x;
            const int py = y0 + y;
            if (hairCap) {
                put(image, px, py, hair, 255);
            } else if (head) {
                const Rgb lit = shade(skin, 1.1f - 0.3f * std::max(0.0f, du));
                put(image, px, py, eye || mouth ? Rgb{40, 20, 20} : lit, 255);
            } else if (shoulders) {
                put(image, px, py, shade(shirt, 1.0f - 0.3f * v), 255);
            } else if (backdrop) {
                put(image, px, py, shade(*backdrop, 1.0f - 0.4f * v), 255);
            } else {
                put(image, px, py, {0, 0, 0}, 0);
            }
        }
    }
}

Image portrait(Rgb skin, Rgb hair, Rgb shirt) {
    Image image(64, 64, 4);
    paintFace(image, 0, 0, 64, 64, skin, hair, shirt, nullptr);
    return image;
}

}  // namespace

void paintSkinPortrait(Image& skin, const uint8_t (&skinRgb)[3], const uint8_t (&hairRgb)[3],
                       const uint8_t (&shirtRgb)[3]) {
    // u 0.7617 to 0.9531, v 0.0078 to 0.2187 of a 128 x 128 picture.
    const Rgb backdrop{30, 34, 60};
    paintFace(skin, 98, 1, 24, 27, {skinRgb[0], skinRgb[1], skinRgb[2]}, {hairRgb[0], hairRgb[1], hairRgb[2]},
              {shirtRgb[0], shirtRgb[1], shirtRgb[2]}, &backdrop);
}

void writeHudPack(const Pack& pack) {
    const Image max = portrait({224, 176, 140}, {60, 40, 20}, {40, 70, 160});
    const Image maxCapital = portrait({224, 176, 140}, {200, 30, 30}, {200, 30, 30});
    const Image lisa2 = portrait({230, 190, 160}, {200, 150, 40}, {180, 40, 120});
    for (const char* folder : {"overlay", "overlay_hud"}) {
        const std::filesystem::path textures = pack.data / "TheVexa" / folder / "textures";
        writePng(textures / "portrait_max.png", max);
        writePng(textures / "Portrait_Max.png", maxCapital);
        writePng(textures / "portrait_lisa2.png", lisa2);
    }
    // The HUD tests' own panels1.tga: every glyph where it was, the filled bar in green.
    Image panels = fontAtlasPicture();
    for (int y = 1; y < 11; ++y) {
        for (int x = 1; x < 130; ++x) {
            uint8_t* p = panels.at(x, y);
            std::swap(p[0], p[1]);
        }
    }
    writeTga(pack.data / "TheVexa" / "overlay_hud" / "textures" / "panels1.tga", panels);

    addTexts(pack,
             {{"exitmenu.title", "WHAT DO YOU WANT TO DO?"},
              {"exitmenu.continue", "- CONTINUE TO PLAY"},
              {"exitmenu.options", "- EXIT TO OPTIONS MENU"},
              {"exitmenu.windows", "- EXIT TO THE DESKTOP"}},
             {{"exitmenu.title", "COSA VUOI FARE?"},
              {"exitmenu.continue", "- CONTINUA A GIOCARE"},
              {"exitmenu.options", "- ESCI AL MENU OPZIONI"}});
}

}  // namespace content
