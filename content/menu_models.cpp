// The menu's set: options.glb (four doors, the hanging title, five turning bars whose faces carry
// their choices, the street behind the doors, the options panel's knob), the two-player bars of
// the editions with two players, and the option pages' gauge. Every node has a mesh of its own.
#include "core/math/mat4.h"
#include "gltf_writer.h"
#include "model_shapes.h"
#include "pack.h"

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace content {
namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265f;
constexpr int kFaceWidth = 256;   // texels along one face of a bar's picture
constexpr int kFaceHeight = 96;   // texels across it

// glow is the emissive level: the set stands in a dark room under one narrow spotlight, so the
// lit sign and a faint glow on the doors keep it readable outside the light's cone.
json texturedMaterial(const std::string& name, const std::string& texture, double glow = 0.0) {
    return {{"name", name},
            {"extras", {{"renderState", "KOVR_1LT"}, {"textures", {texture}},
                        {"d3dMaterial", {{"diffuse", {1.0, 1.0, 1.0, 1.0}}, {"ambient", {0.6, 0.6, 0.6, 1.0}},
                                         {"emissive", {glow, glow, glow, 1.0}}}}}}};
}

json colouredMaterial(const std::string& name, float r, float g, float b) {
    return {{"name", name},
            {"extras", {{"renderState", "KOVR_1L"}, {"d3dMaterial", {{"diffuse", {r, g, b, 1.0}}, {"ambient", {r, g, b, 1.0}}}}}}};
}

// A prism that stands upright at rest (its axis along y, game frame) and lies along x once the
// menu has turned it a quarter turn about z; face i is then the one in front of the camera
// (normal -z) after a further turn of i x 2 pi / sides about x. Face i shows row i of the bar's
// picture, its words reading along the bar and upright on the screen.
MeshData prism(int sides, float halfLength, float apothem) {
    MeshData m;
    const float halfWidth = apothem * std::tan(kPi / float(sides));
    const vexa::Mat4 unturn = vexa::Mat4::rotation({0, 0, 1}, -kPi / 2);
    const vexa::Vec3 r = unturn.transformPoint({1, 0, 0});
    std::vector<vexa::Vec3> ring[2];  // the corners at the -r and the +r end
    for (int i = 0; i < sides; ++i) {
        const vexa::Mat4 face = unturn * vexa::Mat4::rotation({1, 0, 0}, -float(i) * 2.0f * kPi / float(sides));
        const vexa::Vec3 n = face.transformPoint({0, 0, -1});
        const vexa::Vec3 u = face.transformPoint({0, 1, 0});
        const auto at = [&](float along, float up) {
            return vexa::Vec3{n.x * apothem + r.x * along * halfLength + u.x * up * halfWidth,
                              n.y * apothem + r.y * along * halfLength + u.y * up * halfWidth,
                              n.z * apothem + r.z * along * halfLength + u.z * up * halfWidth};
        };
        const uint32_t base = uint32_t(m.vertexCount());
        const float v0 = float(i) / float(sides);
        const float v1 = float(i + 1) / float(sides);
        const float corners[4][4] = {{-1, 1, 0, v0}, {1, 1, 1, v0}, {1, -1, 1, v1}, {-1, -1, 0, v1}};
        for (const auto& c : corners) {
            const vexa::Vec3 p = at(c[0], c[1]);
            m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
            m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
            m.uvs.insert(m.uvs.end(), {c[2], c[3]});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        ring[0].push_back(at(-1, 1));
        ring[1].push_back(at(1, 1));
    }
    // The two ends, plain, each triangle turned to face outwards.
    for (int end = 0; end < 2; ++end) {
        const float sign = end == 0 ? -1.0f : 1.0f;
        const vexa::Vec3 out{r.x * sign, r.y * sign, r.z * sign};
        const vexa::Vec3 c{out.x * halfLength, out.y * halfLength, out.z * halfLength};
        for (int i = 0; i < sides; ++i) {
            vexa::Vec3 p = ring[end][size_t(i)];
            vexa::Vec3 q = ring[end][size_t((i + 1) % sides)];
            const vexa::Vec3 e1{p.x - c.x, p.y - c.y, p.z - c.z};
            const vexa::Vec3 e2{q.x - c.x, q.y - c.y, q.z - c.z};
            const float facing = (e1.y * e2.z - e1.z * e2.y) * out.x + (e1.z * e2.x - e1.x * e2.z) * out.y +
                                 (e1.x * e2.y - e1.y * e2.x) * out.z;
            if (facing < 0) std::swap(p, q);
            const uint32_t base = uint32_t(m.vertexCount());
            for (const vexa::Vec3& v : {c, p, q}) {
                m.positions.insert(m.positions.end(), {v.x, v.y, v.z});
                m.normals.insert(m.normals.end(), {out.x, out.y, out.z});
                m.uvs.insert(m.uvs.end(), {0.0f, 0.0f});
            }
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
        }
    }
    return m;
}

// The game's frame mirrors glTF's in z: a mesh made in the game's frame is mirrored back, and
// its triangles turned round so that they still face outwards.
MeshData toGltf(MeshData m) {
    for (size_t i = 2; i < m.positions.size(); i += 3) {
        m.positions[i] = -m.positions[i];
        m.normals[i] = -m.normals[i];
    }
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
    return m;
}

// A flat board facing the menu camera (normal -z, game frame) with its picture upright, hanging
// from its origin: its top edge at y = -drop + halfHeight.
MeshData board(float halfWidth, float halfHeight, float drop, float halfDepth) {
    MeshData m;
    m.addBox({0, -drop, 0}, {halfWidth, halfHeight, halfDepth});  // edges and back, in glTF's frame
    MeshData front;
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (const auto& c : corners) {
        front.positions.insert(front.positions.end(), {c[0] * halfWidth, c[1] * halfHeight - drop, -halfDepth - 0.002f});
        front.normals.insert(front.normals.end(), {0, 0, -1});
        front.uvs.insert(front.uvs.end(), {c[2], c[3]});
    }
    front.indices = {0, 1, 2, 0, 2, 3};
    front = toGltf(front);
    const uint32_t base = uint32_t(m.vertexCount());
    m.positions.insert(m.positions.end(), front.positions.begin(), front.positions.end());
    m.normals.insert(m.normals.end(), front.normals.begin(), front.normals.end());
    m.uvs.insert(m.uvs.end(), front.uvs.begin(), front.uvs.end());
    for (const uint32_t i : front.indices) m.indices.push_back(base + i);
    return m;
}

// One row per face: a coloured plate framed in dark, its word centred in the pack font.
Image barPicture(const std::vector<std::string>& words, uint32_t seed) {
    Image image(kFaceWidth, kFaceHeight * int(words.size()), 3);
    for (size_t f = 0; f < words.size(); ++f) {
        const int top = int(f) * kFaceHeight;
        const uint8_t r = uint8_t(60 + (seed * 37 + f * 53) % 120);
        const uint8_t g = uint8_t(40 + (seed * 11 + f * 29) % 90);
        const uint8_t b = uint8_t(120 + (seed * 23 + f * 41) % 120);
        for (int y = 0; y < kFaceHeight; ++y) {
            for (int x = 0; x < kFaceWidth; ++x) {
                const bool frame = x < 6 || x >= kFaceWidth - 6 || y < 6 || y >= kFaceHeight - 6;
                const float shade = 0.75f + 0.25f * float(y) / float(kFaceHeight);
                uint8_t* p = image.at(x, top + y);
                p[0] = frame ? 24 : uint8_t(float(r) * shade);
                p[1] = frame ? 20 : uint8_t(float(g) * shade);
                p[2] = frame ? 30 : uint8_t(float(b) * shade);
            }
        }
        const uint8_t ink[4] = {255, 240, 200, 255};
        const int scale = 3;
        const std::string& word = words[f];
        drawPackText(image, (kFaceWidth - int(word.size()) * 6 * scale) / 2, top + (kFaceHeight - 7 * scale) / 2, word,
                     scale, ink);
    }
    return image;
}

// A plain picture with a pattern: doors, the street, the house.
// Without side borders the picture tiles into one plain surface across boxes set side by side.
Image panelPicture(int width, int height, const uint8_t (&light)[3], const uint8_t (&dark)[3], int stripe,
                   bool sideBorders = true) {
    Image image(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool line = (y % stripe) < 2 || (sideBorders && (x < 3 || x >= width - 3));
            const float grain = 0.85f + 0.15f * float((x * 7 + y * 13) % 17) / 16.0f;
            uint8_t* p = image.at(x, y);
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(float(line ? dark[c] : light[c]) * grain);
        }
    }
    return image;
}

Image housePicture() {
    const uint8_t wall[3] = {170, 120, 90};
    const uint8_t mortar[3] = {120, 90, 70};
    Image image = panelPicture(128, 128, wall, mortar, 8);
    for (int wy = 0; wy < 3; ++wy) {
        for (int wx = 0; wx < 3; ++wx) {
            for (int y = 12 + wy * 40; y < 36 + wy * 40; ++y) {
                for (int x = 12 + wx * 40; x < 32 + wx * 40; ++x) {
                    uint8_t* p = image.at(x, y);
                    p[0] = 250;
                    p[1] = 220;
                    p[2] = 120;
                }
            }
        }
    }
    return image;
}

Image titlePicture() {
    Image image(256, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool frame = x < 4 || x >= 252 || y < 4 || y >= 60;
            uint8_t* p = image.at(x, y);
            p[0] = frame ? 250 : uint8_t(150 + y);
            p[1] = frame ? 200 : 20;
            p[2] = frame ? 40 : 30;
        }
    }
    const uint8_t ink[4] = {255, 230, 90, 255};
    drawPackText(image, (256 - 8 * 6 * 4) / 2, 18, "THE VEXA", 4, ink);
    return image;
}

// Splits every triangle into four, levels times over. The renderer lights per vertex, so a
// narrow spotlight needs vertices inside its cone to show on a large face.
MeshData subdivided(const MeshData& in, int levels) {
    MeshData m = in;
    for (int level = 0; level < levels; ++level) {
        MeshData out;
        const auto put = [&](uint32_t a, uint32_t b, float t) {
            for (int k = 0; k < 3; ++k) {
                out.positions.push_back(m.positions[a * 3 + k] + (m.positions[b * 3 + k] - m.positions[a * 3 + k]) * t);
                out.normals.push_back(m.normals[a * 3 + k] + (m.normals[b * 3 + k] - m.normals[a * 3 + k]) * t);
            }
            for (int k = 0; k < 2; ++k) out.uvs.push_back(m.uvs[a * 2 + k] + (m.uvs[b * 2 + k] - m.uvs[a * 2 + k]) * t);
            return uint32_t(out.vertexCount() - 1);
        };
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            const uint32_t pa = put(a, a, 0), pb = put(b, b, 0), pc = put(c, c, 0);
            const uint32_t ab = put(a, b, 0.5f), bc = put(b, c, 0.5f), ca = put(c, a, 0.5f);
            out.indices.insert(out.indices.end(), {pa, ab, ca, ab, pb, bc, ca, bc, pc, ab, bc, ca});
        }
        m = std::move(out);
    }
    return m;
}

struct Writer {
    GltfWriter w;
    std::vector<int> roots;

    int material(const json& m) { return w.add("materials", m); }
    int node(const std::string& name, const MeshData& mesh, int material, std::array<float, 3> at) {
        const MeshData fine = subdivided(mesh, 3);
        const int meshIndex = w.add("meshes", {{"name", name}, {"primitives", {fine.primitive(w, material)}}});
        const std::array<float, 3> gltfAt = {at[0], at[1], -at[2]};
        const int n = w.add("nodes", {{"name", name}, {"mesh", meshIndex}, {"translation", gltfAt}});
        roots.push_back(n);
        return n;
    }
    void box(const std::string& name, int material, std::array<float, 3> at, std::array<float, 3> centre,
             std::array<float, 3> half) {
        MeshData m;
        m.addBox({centre[0], centre[1], -centre[2]}, half);
        node(name, m, material, at);
    }
    void write(const std::filesystem::path& path) {
        w.add("scenes", {{"nodes", roots}});
        const std::vector<uint8_t> bytes = w.glb();
        writeBytes(path, bytes.data(), bytes.size());
    }
};

// Positions below are in the game's frame (z away from the menu camera); node and box take them.
// Where a bar stands: in front of the side doors, below the title.
constexpr std::array<float, 3> kBarAt = {0.0f, 1.15f, -1.0f};

struct Bar {
    const char* node;
    const char* texture;
    std::vector<std::string> words;
};

void addBar(Writer& out, const Bar& bar, uint32_t seed, const Pack& pack) {
    writePng(pack.asset(std::string("textures/original/") + bar.texture), barPicture(bar.words, seed));
    const int sides = int(bar.words.size());
    const int m = out.material(texturedMaterial(bar.node, bar.texture, 0.12));
    out.node(bar.node, toGltf(prism(sides, 0.85f, sides == 3 ? 0.26f : 0.5f)), m, kBarAt);
}

void writeOptions(const Pack& pack) {
    Writer out;
    const uint8_t doorLight[3] = {110, 130, 150};
    const uint8_t doorDark[3] = {40, 50, 64};
    writePng(pack.asset("textures/original/menu_door.png"), panelPicture(128, 128, doorLight, doorDark, 16));
    const uint8_t sideLight[3] = {70, 90, 130};
    const uint8_t sideDark[3] = {30, 36, 60};
    // The side doors meet in the middle of the options pages, where the value column begins: no
    // border line runs down their seam.
    writePng(pack.asset("textures/original/menu_wall.png"), panelPicture(128, 128, sideLight, sideDark, 32, false));
    writePng(pack.asset("textures/original/menu_title.png"), titlePicture());
    writePng(pack.asset("textures/original/menu_house.png"), housePicture());
    const uint8_t roadLight[3] = {80, 80, 86};
    const uint8_t roadDark[3] = {220, 210, 120};
    writePng(pack.asset("textures/original/menu_road.png"), panelPicture(64, 64, roadLight, roadDark, 32));

    const int door = out.material(texturedMaterial("door", "menu_door.png", 0.12));
    const int wall = out.material(texturedMaterial("wall", "menu_wall.png", 0.1));
    const int title = out.material(texturedMaterial("title", "menu_title.png", 0.6));
    // The upper and lower doors stand just behind the bars and close the view; the side doors
    // stand behind them, and the street behind everything. Together the side doors are the
    // options pages' panel: wide enough for the controls page, whose names start near the
    // screen's left edge and whose pad column ends near its right one, and tall enough for the
    // graphics page's video mode row near the top.
    out.box("porta01", door, {0.0f, 1.95f, -0.2f}, {0, 0, 0}, {1.9f, 0.8f, 0.05f});
    out.box("porta02", door, {0.0f, 0.35f, -0.2f}, {0, 0, 0}, {1.9f, 0.8f, 0.05f});
    out.box("porta03", wall, {1.45f, 1.3f, 0.6f}, {0, 0, 0}, {1.45f, 1.85f, 0.05f});
    out.box("porta04", wall, {-1.45f, 1.3f, 0.6f}, {0, 0, 0}, {1.45f, 1.85f, 0.05f});
    // The title hangs from its node, so its swing turns about the top.
    out.node("titolo", board(0.9f, 0.22f, 0.3f, 0.03f), title, {0.0f, 2.2f, -2.1f});

    const Bar bars[5] = {
        {"barra01", "menu_bar1.png", {"START GAME", "QUIT", "OPTIONS"}},
        {"barra02", "menu_bar2.png", {"THIS MACHINE", "NETWORK", "BACK"}},
        {"barra03", "menu_bar3.png", {"1 PLAYER", "2 PLAYERS", "3 PLAYERS", "4 PLAYERS", "BACK"}},
        {"barra04", "menu_bar4.png", {"GAME", "GRAPHICS", "MUSIC", "CONTROLS", "BACK"}},
        {"barra05", "menu_bar5.png", {"PLAYER 1", "PLAYER 2", "PLAYER 3", "PLAYER 4", "BACK"}},
    };
    for (uint32_t i = 0; i < 5; ++i) addBar(out, bars[i], i + 1, pack);

    const int house = out.material(texturedMaterial("house", "menu_house.png"));
    const int road = out.material(texturedMaterial("road", "menu_road.png"));
    const int pavement = out.material(colouredMaterial("pavement", 0.6f, 0.6f, 0.58f));
    out.box("casa01", house, {0.0f, 1.6f, 6.0f}, {0, 0, 0}, {3.0f, 2.0f, 0.5f});
    out.box("strada01", road, {0.0f, -0.45f, 3.0f}, {0, 0, 0}, {4.0f, 0.05f, 2.0f});
    out.box("marciapied", pavement, {0.0f, -0.35f, 5.2f}, {0, 0, 0}, {4.0f, 0.1f, 0.4f});
    const int metal = out.material(colouredMaterial("knob_base", 0.35f, 0.35f, 0.4f));
    const int knob = out.material(colouredMaterial("knob", 0.9f, 0.75f, 0.2f));
    out.box("basebotton", metal, {0, 0, 0}, {0, 0, 0.02f}, {0.09f, 0.09f, 0.02f});
    out.box("bottone01", knob, {0, 0, 0}, {0, 0.03f, -0.03f}, {0.02f, 0.05f, 0.02f});
    out.box("bottone01_cap", knob, {0, 0, 0}, {0, 0, -0.01f}, {0.06f, 0.06f, 0.02f});
    out.write(pack.asset("models/x/options.glb"));
}

void writeTwoPlayerBar(const Pack& pack, const Bar& bar, uint32_t seed, const char* file) {
    Writer out;
    addBar(out, bar, seed, pack);
    out.write(pack.asset(std::string("models/x/") + file));
}

void writeGauge(const Pack& pack) {
    Writer out;
    const int body = out.material(colouredMaterial("gauge_body", 0.3f, 0.32f, 0.4f));
    const int dial = out.material(colouredMaterial("gauge_dial", 0.95f, 0.93f, 0.85f));
    const int needle = out.material(colouredMaterial("gauge_needle", 0.9f, 0.15f, 0.1f));
    out.box("body", body, {0, 0, 0}, {0, 0, 0.02f}, {0.11f, 0.11f, 0.02f});
    out.box("dial", dial, {0, 0, 0}, {0, 0, -0.005f}, {0.085f, 0.085f, 0.005f});
    // At rest the needle points left, so three quarters of a turn sweep the dial.
    out.box("needle", needle, {0, 0, 0}, {-0.04f, 0, -0.015f}, {0.04f, 0.006f, 0.004f});
    out.write(pack.asset("models/x/menu_gauge.glb"));
}

// Adds the menu's pictures to textures/index.json, written before by writeTextures.
void indexTextures(const Pack& pack, const std::vector<std::string>& names) {
    const std::filesystem::path index = pack.asset("textures/index.json");
    json doc = json::parse(std::ifstream(index));
    for (const std::string& name : names) doc["textures"][name] = {{"png", name}};
    writeJson(index, doc);
}

}  // namespace

void writeMenuModels(const Pack& pack) {
    writeOptions(pack);
    writeTwoPlayerBar(pack, {"barra06", "menu_bar6.png", {"1 PLAYER", "2 PLAYERS", "BACK"}}, 6,
                      "options_players2.glb");
    writeTwoPlayerBar(pack, {"barra07", "menu_bar7.png", {"PLAYER 1", "PLAYER 2", "BACK"}}, 7,
                      "options_controls2.glb");
    writeGauge(pack);
    indexTextures(pack, {"menu_door.png", "menu_wall.png", "menu_title.png", "menu_house.png", "menu_road.png",
                         "menu_bar1.png", "menu_bar2.png", "menu_bar3.png", "menu_bar4.png", "menu_bar5.png",
                         "menu_bar6.png", "menu_bar7.png"});
}

}  // namespace content
