// The pick-ups of the pack: the power-ups model (five score coins, five life hearts and the
// labels that rise where one was taken, the points in block digits and a heart), the weapons
// model (nine weapons, the missile, the bullet, the bomb and the muzzle flash), the pictures they
// wear and the sphere map that the points labels reflect.
#include "model_shapes.h"
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content {

namespace {

using nlohmann::json;

uint8_t byte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

// A box: centre and half sizes.
using Box = std::array<float, 6>;

json material(const std::string& name, const char* technique, const char* texture, std::array<double, 3> diffuse) {
    return {{"name", name},
            {"extras",
             {{"renderState", technique},
              {"textures", {texture}},
              {"d3dMaterial", {{"diffuse", {diffuse[0], diffuse[1], diffuse[2], 1.0}},
                               {"specular", {0.4, 0.4, 0.4, 1.0}},
                               {"power", 12}}}}}};
}

// One node of boxes at the origin, with one material, under the scene's root list.
// A turn of glTF's axes: row r gives the new coordinate r from the old x, y and z.
using Turn = std::array<std::array<float, 3>, 3>;
constexpr Turn kUnturned = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void turn(std::vector<float>& xyz, const Turn& t) {
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const float p[3] = {xyz[i], xyz[i + 1], xyz[i + 2]};
        for (size_t r = 0; r < 3; ++r) {
            xyz[i + r] = t[r][0] * p[0] + t[r][1] * p[1] + t[r][2] * p[2];
        }
    }
}

// One node of boxes at the origin, with one material, under the scene's root list; the boxes
// are built in their own frame and then turned (points and normals alike, so every face keeps
// its texture), and the node may carry a rest rotation (glTF's x, y, z, w).
void addNode(GltfWriter& w, json& roots, const std::string& name, int material, const std::vector<Box>& boxes,
             const Turn& t = kUnturned, const json& rotation = nullptr) {
    MeshData shape;
    for (const Box& b : boxes) {
        shape.addBox({b[0], b[1], b[2]}, {b[3], b[4], b[5]});
    }
    turn(shape.positions, t);
    turn(shape.normals, t);
    const int mesh = w.add("meshes", {{"name", name}, {"primitives", {shape.primitive(w, material)}}});
    json node = {{"name", name}, {"mesh", mesh}};
    if (!rotation.is_null()) {
        node["rotation"] = rotation;
    }
    roots.push_back(w.add("nodes", node));
}

void save(const Pack& pack, GltfWriter& w, const json& roots, const char* file) {
    w.add("scenes", {{"nodes", roots}});
    const auto bytes = w.glb();
    writeBytes(pack.asset(std::string("models/x/") + file), bytes.data(), bytes.size());
}

// Cubes of size cell for the ink of rows (top row first), standing in the x-y plane, centred on
// x and resting at height y0. The first column lies at +x: the world is left-handed, so the
// picture reads left to right for a camera looking along -z.
std::vector<Box> blockPicture(const std::vector<std::string>& rows, float cell, float y0) {
    std::vector<Box> boxes;
    const float h = cell * 0.5f;
    const float width = float(rows.empty() ? 0 : rows[0].size()) * cell;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c] == '#') {
                const float x = width * 0.5f - (float(c) + 0.5f) * cell;
                const float y = y0 + (float(rows.size() - 1 - r) + 0.5f) * cell;
                boxes.push_back({x, y, 0.0f, h, h, h});
            }
        }
    }
    return boxes;
}

// A number in the pack font's letters as one picture.
std::vector<std::string> numberRows(const std::string& text) {
    std::vector<std::string> rows(7);
    for (const char c : text) {
        const auto* letter = hudLetter(c);
        for (size_t r = 0; r < 7; ++r) {
            rows[r] += letter ? std::string((*letter)[r]) : std::string(5, '.');
            rows[r] += '.';
        }
    }
    return rows;
}

const std::vector<std::string> kHeart = {".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."};

// A coin standing on its edge, facing z: seven slabs whose widths follow a circle, with a
// raised rim slab across its middle.
std::vector<Box> coin(float r) {
    std::vector<Box> slabs;
    const float h = r / 7.0f;
    for (int i = 0; i < 7; ++i) {
        const float y = -r + (2.0f * float(i) + 1.0f) * h;
        const float half = r * std::sqrt(std::max(0.0f, 1.0f - (y / r) * (y / r)));
        slabs.push_back({0, r + 0.02f + y, 0, half, h, 0.02f});
    }
    slabs.push_back({0, r + 0.02f, 0, r * 0.45f, r * 0.45f, 0.03f});
    return slabs;
}

Image tinted(int size, double r, double g, double b, uint32_t seed) {
    Image image(size, size, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double edge = (x < 3 || y < 3 || x >= size - 3 || y >= size - 3) ? 0.7 : 1.0;
            const double shine = 0.85 + 0.3 * double(size - y) / size;
            const double shade = edge * shine * (0.92 + 0.08 * random.unit());
            uint8_t* p = image.at(x, y);
            p[0] = byte(r * shade), p[1] = byte(g * shade), p[2] = byte(b * shade);
        }
    }
    return image;
}

// Wood with grain along the picture's width.
Image wood() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double grain = 0.8 + 0.2 * std::sin(y * 0.9 + 2.0 * std::sin(x * 0.2));
            uint8_t* p = image.at(x, y);
            p[0] = byte(165 * grain), p[1] = byte(110 * grain), p[2] = byte(60 * grain);
        }
    }
    return image;
}

// Brushed metal: fine streaks along the width.
Image metal(double tone) {
    Image image(32, 32, 3);
    Random random;
    random.state = 99;
    for (int y = 0; y < 32; ++y) {
        const double streak = 0.85 + 0.15 * random.unit();
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = image.at(x, y);
            const double v = tone * streak;
            p[0] = byte(v), p[1] = byte(v * 1.02), p[2] = byte(v * 1.08);
        }
    }
    return image;
}

// A hot yellow-white blaze fading to black at its rim (drawn additively).
Image blaze() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double d = std::min(1.0, std::hypot(x - 15.5, y - 15.5) / 15.5);
            const double a = (1.0 - d) * (1.0 - d);
            uint8_t* p = image.at(x, y);
            p[0] = byte(255 * a), p[1] = byte(220 * a), p[2] = byte(120 * a);
        }
    }
    return image;
}

// A reflection picture: a blue sky over a warm horizon, bright at the top left.
Image sphereMap() {
    Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double t = y / 63.0;
            const double spot = std::max(0.0, 1.0 - std::hypot(x - 20.0, y - 18.0) / 14.0);
            uint8_t* p = image.at(x, y);
            p[0] = byte(120 + 120 * t + 200 * spot);
            p[1] = byte(170 + 40 * t + 200 * spot);
            p[2] = byte(240 - 150 * t + 200 * spot);
        }
    }
    return image;
}

void writePowerUps(const Pack& pack) {
    GltfWriter w;
    json roots = json::array();
    // Bronze, silver, gold, emerald and ruby coins of growing size.
    const std::array<double, 3> coinColours[5] = {
        {0.8, 0.5, 0.25}, {0.85, 0.85, 0.9}, {1.0, 0.8, 0.2}, {0.3, 0.9, 0.4}, {0.9, 0.2, 0.3}};
    for (int i = 0; i < 5; ++i) {
        const int m = w.add("materials", material("coin" + std::to_string(i + 1), "KOVR_1LT", "pickup_gold", coinColours[i]));
        addNode(w, roots, "points" + std::to_string(i + 1), m, coin(0.1f + 0.02f * float(i)));
    }
    const int heart = w.add("materials", material("pickup_heart", "KOVR_1LT", "pickup_heart", {1, 1, 1}));
    for (int i = 0; i < 5; ++i) {
        addNode(w, roots, "life" + std::to_string(i + 1), heart, blockPicture(kHeart, 0.035f + 0.007f * float(i), 0.02f));
    }
    const char* values[5] = {"1000", "3000", "5000", "10000", "15000"};
    const int label = w.add("materials", material("label_points", "KOVR_1LTGen1Alf", "pickup_gold", {1, 0.9, 0.4}));
    for (int i = 0; i < 5; ++i) {
        addNode(w, roots, "points" + std::to_string(i + 1) + "-t", label, blockPicture(numberRows(values[i]), 0.02f, 0.5f));
    }
    const int lifeLabel = w.add("materials", material("label_life", "KOVR_1LAlf", "pickup_heart", {1.0, 0.25, 0.3}));
    addNode(w, roots, "life-t", lifeLabel, blockPicture(kHeart, 0.04f, 0.5f));
    save(pack, w, roots, "powerups.glb");
}

void writeWeapons(const Pack& pack) {
    GltfWriter w;
    json roots = json::array();
    const int woodM = w.add("materials", material("weapon_wood", "KOVR_1LT", "weapon_wood", {1, 1, 1}));
    const int steel = w.add("materials", material("weapon_steel", "KOVR_1LT", "weapon_steel", {1, 1, 1}));
    const int dark = w.add("materials", material("weapon_dark", "KOVR_1LT", "weapon_dark", {1, 1, 1}));
    const int olive = w.add("materials", material("weapon_olive", "KOVR_1LT", "weapon_steel", {0.45, 0.55, 0.3}));
    const int red = w.add("materials", material("weapon_red", "KOVR_1LT", "weapon_steel", {0.9, 0.2, 0.15}));
    const int flash = w.add("materials", material("weapon_flash", "KOVR_1LTSpt", "weapon_flash", {1, 1, 1}));
    // A held weapon is drawn in its holder's grip frame, where the game strikes with a melee
    // weapon's end at +z (the game's frame: glTF's -z), fires the bazooka's missile from -z and
    // the guns' bullets along +x. Each weapon is built lying along +x from the grip at the origin
    // (a melee weapon centred on that line, the guns standing with their barrels up) and then
    // turned into that frame, so its far end or muzzle is where the blow or the shot leaves, and
    // a thrown one, spun about its x, tumbles end over end.
    constexpr Turn kMelee = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};    // +x to the game's +z
    constexpr Turn kBazooka = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};  // +x to the game's -z
    constexpr Turn kGun = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};      // the barrel from +y to +x
    // The guns' rest turn stands them up again: the game lays them on their side from it.
    const json standing = {0, 0, 0.70710678, 0.70710678};
    addNode(w, roots, "mazza", woodM, {{0.15f, 0, 0, 0.15f, 0.02f, 0.02f}, {0.45f, 0, 0, 0.15f, 0.035f, 0.035f}},
            kMelee);
    addNode(w, roots, "sbarra", steel, {{0.25f, 0, 0, 0.25f, 0.015f, 0.015f}}, kMelee);
    addNode(w, roots, "mazzagolf", steel, {{0.32f, 0, 0, 0.32f, 0.01f, 0.01f}, {0.66f, 0.01f, 0.03f, 0.04f, 0.02f, 0.05f}},
            kMelee);
    addNode(w, roots, "coltello", dark, {{0.05f, 0, 0, 0.05f, 0.015f, 0.012f}, {0.2f, 0, 0, 0.1f, 0.02f, 0.004f}},
            kMelee);
    addNode(w, roots, "spada", steel, {{0.05f, 0, 0, 0.05f, 0.015f, 0.015f}, {0.11f, 0, 0, 0.01f, 0.02f, 0.08f},
                                       {0.36f, 0, 0, 0.24f, 0.025f, 0.005f}},
            kMelee);
    addNode(w, roots, "bazooka01", olive, {{0.3f, 0.06f, 0, 0.3f, 0.05f, 0.05f}, {0.3f, 0.0f, 0, 0.03f, 0.05f, 0.02f}},
            kBazooka);
    addNode(w, roots, "mitra01", dark, {{0, 0.2f, 0, 0.03f, 0.2f, 0.025f}, {0, 0.41f, 0, 0.012f, 0.04f, 0.012f},
                                        {0.05f, 0.15f, 0, 0.05f, 0.02f, 0.015f}},
            kGun, standing);
    addNode(w, roots, "pistola01", dark, {{0, 0.1f, 0, 0.02f, 0.1f, 0.015f}, {0.04f, 0.03f, 0, 0.04f, 0.015f, 0.012f}},
            kGun, standing);
    addNode(w, roots, "badile01", woodM, {{0.36f, 0, 0, 0.36f, 0.015f, 0.015f}, {0.81f, 0, 0, 0.09f, 0.008f, 0.07f}},
            kMelee);
    // The shots fly along +x.
    addNode(w, roots, "missile01", red, {{0, 0, 0, 0.12f, 0.025f, 0.025f}, {-0.1f, 0, 0, 0.02f, 0.05f, 0.005f},
                                         {-0.1f, 0, 0, 0.02f, 0.005f, 0.05f}});
    addNode(w, roots, "proiettile", steel, {{0, 0, 0, 0.03f, 0.006f, 0.006f}});
    addNode(w, roots, "bomba01", dark, {{0, 0, 0, 0.05f, 0.05f, 0.05f}, {0, 0.06f, 0, 0.01f, 0.015f, 0.01f}});
    addNode(w, roots, "sparogfx01", flash, {{0.06f, 0, 0, 0.06f, 0.03f, 0.003f}, {0.06f, 0, 0, 0.06f, 0.003f, 0.03f}});
    save(pack, w, roots, "weapons.glb");
}

}  // namespace

void writePickups(const Pack& pack) {
    json entries = json::object();
    const auto add = [&](const std::string& file, const Image& image) {
        writeTga(pack.asset("textures/original/" + file), image);
        entries[file] = json{{"png", file}};
    };
    add("pickup_gold.tga", tinted(32, 255, 255, 255, 5));
    add("pickup_heart.tga", tinted(32, 230, 40, 60, 6));
    add("weapon_wood.tga", wood());
    add("weapon_steel.tga", metal(190));
    add("weapon_dark.tga", metal(70));
    add("weapon_flash.tga", blaze());
    writeBmp(pack.asset("textures/original/spheremap.bmp"), sphereMap());
    entries["spheremap.bmp"] = json{{"png", "spheremap.bmp"}};
    addTextureEntries(pack, entries);
    writePowerUps(pack);
    writeWeapons(pack);
}

}  // namespace content
