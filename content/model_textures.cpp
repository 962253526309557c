// The pictures the pack's models name, so that none of them draws untextured: the crate's wood
// planks and its metal grille, the biped's atlas (skin, cloth and face) and a small picture per
// material technique of the techniques model. Each is added to the texture table written before,
// keyed by its model's name with ".tga", the extension a texture name without one is found by.
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace content {
namespace {

using nlohmann::json;

uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

void put(Image& image, int x, int y, float r, float g, float b, float a = 255.0f) {
    uint8_t* p = image.at(x, y);
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
    if (image.channels == 4) {
        p[3] = byte(a);
    }
}

// Four horizontal planks with a wavy grain, dark seams between them and a darker frame.
Image woodPlanks() {
    Image image(64, 64, 3);
    Random random;
    random.state = 4242;
    for (int y = 0; y < 64; ++y) {
        const int plank = y / 16;
        const float tone = 0.85f + 0.05f * float(plank % 3);
        for (int x = 0; x < 64; ++x) {
            const float grain = 0.5f + 0.5f * std::sin(float(x) * 0.35f + 3.0f * std::sin(float(y) * 0.4f + plank));
            const float noise = float(random.next() % 12);
            float shade = tone * (0.8f + 0.2f * grain);
            if (y % 16 == 0 || y % 16 == 15) {
                shade *= 0.45f;  // the seam between two planks
            }
            if (x < 4 || x > 59 || y < 3 || y > 60) {
                shade *= 0.7f;  // the frame
            }
            put(image, x, y, 176 * shade + noise, 122 * shade + noise, 70 * shade + noise * 0.5f);
        }
    }
    return image;
}

// Metal bars four texels wide every sixteen, with see-through holes between them.
Image metalGrille() {
    Image image(64, 64, 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool barX = x % 16 < 4;
            const bool barY = y % 16 < 4;
            if (!barX && !barY) {
                put(image, x, y, 0, 0, 0, 0);
                continue;
            }
            const float edge = (barX ? float(x % 16) : float(y % 16)) / 3.0f;  // lit top-left edge
            const float shade = 150.0f - 50.0f * edge + ((barX && barY) ? 25.0f : 0.0f);
            put(image, x, y, shade * 0.9f, shade * 0.95f, shade);
        }
    }
    return image;
}

// The biped's atlas, 128 x 128, laid out as bipedAtlasRegions (biped.cpp) maps it: skin on the
// left half, cloth at the top right and the face at the bottom right (drawn upside down, as a
// box's v runs up the model and down the picture).
Image bipedAtlas() {
    Image image(128, 128, 3);
    Random random;
    random.state = 777;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float noise = float(random.next() % 10);
            if (x < 64 || y >= 64) {
                const float light = 0.9f + 0.1f * std::cos(float(x % 64) / 64.0f * 6.2831853f);
                put(image, x, y, 222 * light + noise, 170 * light + noise, 138 * light + noise);
            } else {
                const bool twill = (x + y) % 4 < 2;  // diagonal weave
                const float shade = twill ? 1.0f : 0.82f;
                put(image, x, y, 44 * shade + noise, 62 * shade + noise, 118 * shade + noise);
            }
        }
    }
    // The face, in face space (fx, fy from the top left of the face region), flipped into v.
    auto face = [&](int fx, int fy, float r, float g, float b) { put(image, 64 + fx, 127 - fy, r, g, b); };
    for (int fy = 0; fy < 64; ++fy) {
        for (int fx = 0; fx < 64; ++fx) {
            if (fy < 14) {
                face(fx, fy, 70, 44, 28);  // hair
            }
            const int ex = fx < 32 ? fx - 20 : fx - 44;
            const int ey = fy - 28;
            if (ex * ex + ey * ey <= 12) {
                face(fx, fy, 240, 240, 240);  // the white of the eye
            }
            if (ex * ex + ey * ey <= 4) {
                face(fx, fy, 40, 60, 90);  // the iris
            }
            if (fy == 22 && (std::abs(fx - 20) < 6 || std::abs(fx - 44) < 6)) {
                face(fx, fy, 80, 52, 34);  // the brows
            }
            if (fy >= 44 && fy <= 46 && fx >= 24 && fx <= 40) {
                face(fx, fy, 160, 70, 70);  // the mouth
            }
            if (fx >= 30 && fx <= 33 && fy >= 32 && fy <= 39) {
                face(fx, fy, 196, 146, 116);  // the nose's shadow
            }
        }
    }
    return image;
}

// A soft round spot of one colour, for the techniques model's materials.
Image techniqueSpot(uint32_t seed) {
    Image image(16, 16, 4);
    const float r = float(64 + seed * 37 % 192);
    const float g = float(64 + seed * 91 % 192);
    const float b = float(64 + seed * 53 % 192);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const float dx = (float(x) - 7.5f) / 7.5f;
            const float dy = (float(y) - 7.5f) / 7.5f;
            put(image, x, y, r, g, b, 255.0f * std::max(0.0f, 1.0f - (dx * dx + dy * dy)));
        }
    }
    return image;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

void writeModelTextures(const Pack& pack) {
    const std::filesystem::path indexPath = pack.asset("textures/index.json");
    json index;
    {
        std::ifstream in(indexPath);
        in >> index;
    }
    auto add = [&](const std::string& name, const Image& image) {
        const std::string file = lowerCase(name) + ".tga";
        writeTga(pack.asset("textures/original/" + file), image);
        index["textures"][file] = json{{"png", file}};
    };
    add("big_crate", woodPlanks());
    add("big_crate_grille", metalGrille());
    add("biped", bipedAtlas());
    const char* techniques[] = {"KOVR_1LT",       "KOVR_1L",       "KOVR_1LAlf",   "KOVR_1LTSpt", "KOVR_1LTAld",
                                "KOVR_1LTAtx",    "KOVR_1LTAlp",   "KOVR_1LTAlf",  "KOVR_1LTGen1", "KOVR_1LTGen1Alf",
                                "KOVR_1LTAtxAlp", "KOVR_LightRay", "KOVR_1LTAlp2"};
    uint32_t seed = 1;
    for (const char* technique : techniques) {
        add(std::string("fx_") + technique, techniqueSpot(seed++));
    }
    writeJson(indexPath, index);
}

}  // namespace content
