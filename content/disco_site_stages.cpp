// The scripted stages' scenes: the disco of stage2b (its hall, four light heads with their rays,
// a fixed ray, the dance floor and the wall that turns see-through) with the floor's two
// pictures, and the demolition site of stage4b with the crane whose arm swings the wrecking ball.
#include "pack.h"
#include "scene_writer.h"
#include "stage_parts.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using nlohmann::json;

uint8_t channel(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

void paint(Image& image, int x, int y, double r, double g, double b) {
    uint8_t* p = image.at(x, y);
    p[0] = channel(r), p[1] = channel(g), p[2] = channel(b);
}

// The dance floor: square tiles in two colours with a bright rim; lit, every other tile glows.
Image danceFloor(bool lit) {
    Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool odd = ((x / 16) + (y / 16)) % 2 == 1;
            const bool rim = x % 16 == 0 || y % 16 == 0;
            const double glow = 1.0 - 0.3 * std::hypot((x % 16) - 7.5, (y % 16) - 7.5) / 10.6;
            if (rim) {
                paint(image, x, y, 40, 30, 50);
            } else if (lit) {
                odd ? paint(image, x, y, 255 * glow, 240 * glow, 120 * glow) : paint(image, x, y, 250 * glow, 250 * glow, 250 * glow);
            } else {
                odd ? paint(image, x, y, 200 * glow, 30 * glow, 160 * glow) : paint(image, x, y, 30 * glow, 170 * glow, 210 * glow);
            }
        }
    }
    return image;
}

// A plain surface with a little noise and, for stripes > 0, horizontal bands of that height.
Image plain(int w, int h, double r, double g, double b, int stripes, uint32_t seed) {
    Image image(w, h, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double shade = 0.85 + 0.15 * random.unit();
            if (stripes > 0 && (y / stripes) % 2 == 1) {
                shade *= 0.65;
            }
            paint(image, x, y, r * shade, g * shade, b * shade);
        }
    }
    return image;
}

// Warning stripes, yellow and black, across the diagonal.
Image hazard(int size) {
    Image image(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            ((x + y) / 8) % 2 == 0 ? paint(image, x, y, 230, 190, 30) : paint(image, x, y, 30, 30, 30);
        }
    }
    return image;
}

// A soft beam, brightest along its middle.
Image beam(int size) {
    Image image(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::abs(x - (size - 1) * 0.5) / (size * 0.5);
            const double v = std::max(0.0, 1.0 - d * d);
            paint(image, x, y, 255 * v, 245 * v, 215 * v);
        }
    }
    return image;
}

void writeDisco(const Pack& pack) {
    SceneWriter s;
    s.piece({"hall_floor", {0, 0, 0}, tiles(-16, 38, 6, -0.05f, 23, 0.05f, 6.5f), "disco_tiles", "KOVR_1LT"});
    s.piece({"hall_back", {0, 0, 0}, tiles(-16, 38, 6, 2.5f, 16.4f, 2.5f, 0.4f), "disco_wall", "KOVR_1LT"});
    s.piece({"hall_end", {-16.3f, 0, 23}, {{0, 2.5f, 0, 0.3f, 2.5f, 6.5f}}, "disco_wall", "KOVR_1LT"});
    s.piece({"hall_rail", {0, 0, 0}, tiles(-4, 38, 6, 0.5f, 29.6f, 0.5f, 0.15f), "disco_metal", "KOVR_1LT"});
    s.piece({"bar", {30, 0, 18.2f}, {{0, 0.55f, 0, 3.5f, 0.55f, 0.6f}, {0, 1.15f, 0, 3.6f, 0.05f, 0.7f}}, "disco_metal",
             "KOVR_1LT"});
    // The entrance's front wall, between the camera and a hero who walks to its far end.
    s.piece({"murotras01", {-9.5f, 0, 29.4f}, {{0, 1.6f, 0, 4.5f, 1.6f, 0.2f}}, "disco_glass", "KOVR_1LT"});
    const std::array<float, 3> mounts[4] = {{0.967f, 4.448f, 17.304f},
                                            {-4.312f, 4.448f, 25.783f},
                                            {0.967f, 4.448f, 29.523f},
                                            {3.558f, 4.448f, 25.783f}};
    const char* heads[4] = {"fari04", "fari03", "fari02", "fari01"};
    const char* rays[4] = {"lightray04", "lightray03", "lightray02", "lightray01"};
    for (int i = 0; i < 4; ++i) {
        s.piece({heads[i], mounts[i], {{0, 0.12f, 0, 0.06f, 0.12f, 0.06f}, {0, -0.05f, 0, 0.22f, 0.16f, 0.22f}},
                 "disco_metal", "KOVR_1LT"});
        s.piece({rays[i], mounts[i], {{0, -2.1f, 0, 0.3f, 1.9f, 0.3f}}, "disco_ray", "KOVR_1LT"});
    }
    s.piece({"lightray05", {30, 4.6f, 18.5f}, {{0, -2.0f, 0, 0.4f, 2.0f, 0.4f}}, "disco_ray", "KOVR_1LT"});
    s.piece({"pista01", {0, 0, 23}, {{0, 0.01f, 0, 4.0f, 0.01f, 5.5f}}, "discog2.bmp", "KOVR_1LT"});
    s.save(pack.asset("models/stages/stage2b.glb"));
}

// The arm hangs from its pivot; its ball is 2.7 m down its y axis, and it swings about x
// across the street every two seconds.
void writeDemolitionSite(const Pack& pack) {
    SceneWriter s;
    s.piece({"site_ground", {0, 0, 0}, tiles(-16, 26, 6, -0.05f, -17, 0.05f, 6.5f), "site_ground", "KOVR_1LT"});
    s.piece({"site_fence", {0, 0, 0}, tiles(-16, 26, 6, 1.5f, -23.6f, 1.5f, 0.1f), "site_fence", "KOVR_1LT"});
    s.piece({"site_kerb", {0, 0, 0}, tiles(-16, 26, 6, 0.1f, -10.7f, 0.1f, 0.3f), "concrete", "KOVR_1LT"});
    s.piece({"gru", {0.145f, 0, -22.5f}, {{0, 2.6f, 0, 0.3f, 2.6f, 0.3f}, {0, 5.0f, 2.7f, 0.15f, 0.15f, 3.0f}}, "site_crane",
             "KOVR_1LT"});
    s.piece({"rubble", {9, 0, -21}, {{0, 0.3f, 0, 1.2f, 0.3f, 0.9f}, {0.4f, 0.7f, 0.2f, 0.6f, 0.2f, 0.5f}}, "concrete",
             "KOVR_1LT"});
    const int arm = s.piece({"bracciodem",
                             {0.145f, 4.091f, -17.038f},
                             {{0, 0.4f, 0, 0.12f, 0.5f, 0.12f}, {0, -1.2f, 0, 0.03f, 1.2f, 0.03f}, {0, -2.7f, 0, 0.35f, 0.35f, 0.35f}},
                             "site_steel",
                             "KOVR_1LT"});
    const float f = 1.0f / 30.0f;
    s.rotations(arm, {0, 15 * f, 30 * f, 45 * f, 60 * f},
                {axisTurn(1, 0, 0, -1.1f), Quat(), axisTurn(1, 0, 0, 1.1f), Quat(), axisTurn(1, 0, 0, -1.1f)});
    s.save(pack.asset("models/stages/stage4b.glb"));
}

void writePictures(const Pack& pack) {
    json entries = json::object();
    const auto tga = [&](const std::string& name, const Image& image) {
        writeTga(pack.asset("textures/original/" + name + ".tga"), image);
        entries[name + ".tga"] = json{{"png", name + ".tga"}};
    };
    writeBmp(pack.asset("textures/original/discog2.bmp"), danceFloor(false));
    writeBmp(pack.asset("textures/original/discog3.bmp"), danceFloor(true));
    entries["discog2.bmp"] = json{{"png", "discog2.bmp"}};
    entries["discog3.bmp"] = json{{"png", "discog3.bmp"}};
    tga("disco_tiles", plain(64, 64, 45, 35, 60, 0, 31));
    tga("disco_wall", plain(32, 64, 80, 30, 90, 8, 32));
    tga("disco_metal", plain(16, 16, 170, 170, 185, 0, 33));
    tga("disco_glass", plain(32, 32, 60, 60, 140, 16, 34));
    tga("disco_ray", beam(32));
    tga("site_ground", plain(64, 64, 120, 110, 95, 0, 41));
    tga("site_fence", plain(32, 64, 140, 100, 60, 6, 42));
    tga("site_crane", plain(32, 32, 220, 170, 30, 0, 43));
    tga("site_steel", hazard(32));
    addTextureEntries(pack, entries);
}

}  // namespace

void writeDiscoAndSiteStages(const Pack& pack) {
    writeDisco(pack);
    writeDemolitionSite(pack);
    writePictures(pack);
}

}  // namespace content
