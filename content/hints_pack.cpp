// The hints' and overlays' pictures and models: powups.bmp with the GO, action and player-mark
// cells the signs cut out, the on-screen GO sign and its glow, arrows.glb with its three guide
// arrows, the plates of stage1's animated title and of game over, and the title camera in
// stage1.json.
#include "model_shapes.h"
#include "pack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace content {

namespace {

using nlohmann::json;
using Vec2 = std::array<float, 2>;
using Vec3f = std::array<float, 3>;

void put(Image& image, int x, int y, const std::array<uint8_t, 4>& c) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    uint8_t* p = image.at(x, y);
    for (int i = 0; i < image.channels; ++i) {
        p[i] = c[size_t(i)];
    }
}

// Text as a 0/1 mask the size of the picture.
std::vector<uint8_t> textMask(int width, int height, int x, int y, std::string_view text, int scale) {
    Image ink(width, height, 4);
    const uint8_t white[4] = {255, 255, 255, 255};
    drawPackText(ink, x, y, text, scale, white);
    std::vector<uint8_t> mask(size_t(width) * height);
    for (int i = 0; i < width * height; ++i) {
        mask[size_t(i)] = ink.pixels[size_t(i) * 4 + 3] > 0 ? 1 : 0;
    }
    return mask;
}

void fillRect(std::vector<uint8_t>& mask, int width, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            mask[size_t(y) * width + x] = 1;
        }
    }
}

// The mask grown by r pixels (a square neighbourhood).
std::vector<uint8_t> grown(const std::vector<uint8_t>& mask, int width, int height, int r) {
    std::vector<uint8_t> out(mask.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool on = false;
            for (int dy = -r; dy <= r && !on; ++dy) {
                for (int dx = -r; dx <= r && !on; ++dx) {
                    const int u = x + dx, v = y + dy;
                    on = u >= 0 && v >= 0 && u < width && v < height && mask[size_t(v) * width + u];
                }
            }
            out[size_t(y) * width + x] = on ? 1 : 0;
        }
    }
    return out;
}

// "GO!" in the pack's letters with a drawn exclamation mark, as a mask of the picture.
std::vector<uint8_t> goMask(int width, int height, int scale) {
    const int letters = 2 * 6 * scale - scale;
    const int total = letters + 3 * scale;
    const int x = (width - total) / 2;
    const int y = (height - 7 * scale) / 2;
    std::vector<uint8_t> mask = textMask(width, height, x, y, "GO", scale);
    const int bx = x + letters + scale;
    fillRect(mask, width, bx, y, bx + 2 * scale, y + 5 * scale);
    fillRect(mask, width, bx, y + 6 * scale, bx + 2 * scale, y + 7 * scale);
    return mask;
}

// The on-screen GO sign: warm gradient letters in a dark red rim with a soft drop shadow.
Image goSignPicture() {
    const int w = 256, h = 160;
    const std::vector<uint8_t> mask = goMask(w, h, 12);
    const std::vector<uint8_t> rim = grown(mask, w, h, 5);
    Image image(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const size_t shadow = y >= 6 && x >= 6 ? size_t(y - 6) * w + (x - 6) : i;
            if (mask[i]) {
                const float t = float(y - 34) / 92.0f;
                const float shine = std::max(0.0f, 1.0f - std::fabs(t - 0.25f) * 6.0f);
                const auto g = uint8_t(std::clamp(235.0f - 140.0f * t + 20.0f * shine, 0.0f, 255.0f));
                const auto b = uint8_t(std::clamp(70.0f - 60.0f * t + 120.0f * shine, 0.0f, 255.0f));
                put(image, x, y, {255, g, b, 255});
            } else if (rim[i]) {
                put(image, x, y, {110, 18, 8, 255});
            } else if (rim[shadow]) {
                put(image, x, y, {0, 0, 0, 110});
            }
        }
    }
    return image;
}

// Its glow: an orange halo around the letters, fading over some 20 pixels.
Image goGlowPicture() {
    const int w = 256, h = 160;
    std::vector<float> glow(size_t(w) * h);
    const std::vector<uint8_t> mask = grown(goMask(w, h, 12), w, h, 6);
    for (size_t i = 0; i < glow.size(); ++i) {
        glow[i] = mask[i] ? 1.0f : 0.0f;
    }
    // Three box blurs in each direction come close to a gaussian.
    std::vector<float> scratch(glow.size());
    for (int pass = 0; pass < 6; ++pass) {
        const bool across = pass % 2 == 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0.0f;
                for (int d = -7; d <= 7; ++d) {
                    const int u = across ? std::clamp(x + d, 0, w - 1) : x;
                    const int v = across ? y : std::clamp(y + d, 0, h - 1);
                    sum += glow[size_t(v) * w + u];
                }
                scratch[size_t(y) * w + x] = sum / 15.0f;
            }
        }
        glow.swap(scratch);
    }
    Image image(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float a = std::min(1.0f, glow[size_t(y) * w + x] * 1.6f);
            put(image, x, y, {255, uint8_t(150 + 70 * a), 40, uint8_t(a * 230.0f)});
        }
    }
    return image;
}

// A filled disc or ring of the colour, antialiasing left out (the sprites are small).
void disc(Image& image, float cx, float cy, float r0, float r1, const std::array<uint8_t, 4>& c) {
    for (int y = int(cy - r1) - 1; y <= int(cy + r1) + 1; ++y) {
        for (int x = int(cx - r1) - 1; x <= int(cx + r1) + 1; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d >= r0 && d <= r1) {
                put(image, x, y, c);
            }
        }
    }
}

// A triangle pointing down with its top edge from x0 to x1 at y0 and its tip at (cx, y1).
void downTriangle(Image& image, float x0, float x1, float y0, float y1, const std::array<uint8_t, 4>& c) {
    const float cx = (x0 + x1) / 2.0f;
    for (int y = int(y0); y < int(y1); ++y) {
        const float half = (x1 - x0) / 2.0f * (y1 - float(y)) / (y1 - y0);
        for (int x = int(cx - half); x < int(cx + half); ++x) {
            put(image, x, y, c);
        }
    }
}

void packText(Image& image, int x, int y, std::string_view text, int scale, const std::array<uint8_t, 4>& c) {
    const uint8_t rgba[4] = {c[0], c[1], c[2], c[3]};
    drawPackText(image, x, y, text, scale, rgba);
}

// Powups.bmp: bright marks on black, for the signs' additive sprites. The GO cell (131..206,
// 66..96), the action signs (0..78, 87..165) and (81..144, 97..171), the players' marks in
// cells 44 wide from (0, 172) to y 211.
Image powupsPicture() {
    Image image(256, 256, 3);
    // GO with an arrow head after it.
    packText(image, 139, 68, "GO", 4, {255, 210, 40, 255});
    for (int y = 68; y < 96; ++y) {
        const int reach = 14 - std::abs(y - 81);
        for (int x = 186; x < 186 + reach; ++x) {
            put(image, x, y, {255, 150, 30, 255});
        }
    }
    // Action sign: an orange ring round a white exclamation mark.
    disc(image, 39.0f, 126.0f, 30.0f, 37.0f, {255, 130, 20, 255});
    disc(image, 39.0f, 126.0f, 0.0f, 29.0f, {90, 30, 0, 255});
    for (int y = 104; y < 136; ++y) {
        for (int x = 34; x < 44; ++x) {
            put(image, x, y, {255, 255, 255, 255});
        }
    }
    disc(image, 39.0f, 146.0f, 0.0f, 5.5f, {255, 255, 255, 255});
    // Action sign: a green arrow pointing down at the spot.
    for (int y = 100; y < 132; ++y) {
        for (int x = 102; x < 124; ++x) {
            put(image, x, y, {60, 230, 90, 255});
        }
    }
    downTriangle(image, 84.0f, 142.0f, 132.0f, 169.0f, {60, 230, 90, 255});
    // The players' marks, shared with the hero selection's markers in a stage.
    drawPlayerMarkers(image);
    return image;
}

// The guide arrows' skin: warm stripes with a bright rim.
Image arrowPicture() {
    Image image(64, 64, 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool stripe = ((x + y) / 8) % 2 == 0;
            const bool rim = x < 4 || y < 4 || x >= 60 || y >= 60;
            const uint8_t g = rim ? 250 : stripe ? 200 : 140;
            put(image, x, y, {255, g, uint8_t(rim ? 160 : 30), 255});
        }
    }
    return image;
}

// A mesh builder for flat shapes: triangles wound to face their given outward normal.
struct Solid {
    MeshData mesh;

    void triangle(Vec3f a, Vec3f b, Vec3f c, Vec3f n, Vec2 (*uv)(const Vec3f&)) {
        const Vec3f e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Vec3f e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Vec3f cr{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        if (cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2] < 0.0f) {
            std::swap(b, c);
        }
        for (const Vec3f& p : {a, b, c}) {
            const auto index = uint32_t(mesh.vertexCount());
            mesh.positions.insert(mesh.positions.end(), p.begin(), p.end());
            mesh.normals.insert(mesh.normals.end(), n.begin(), n.end());
            const Vec2 t = uv(p);
            mesh.uvs.insert(mesh.uvs.end(), t.begin(), t.end());
            mesh.indices.push_back(index);
        }
    }

    // A convex outline (in order) in the plane of axes (u, v), pushed out along the third axis
    // from w0 to w1: both faces and the sides.
    void extrude(const std::vector<Vec2>& outline, int axisU, int axisV, float w0, float w1) {
        const int axisW = 3 - axisU - axisV;
        const auto point = [&](const Vec2& p, float w) {
            Vec3f q{};
            q[size_t(axisU)] = p[0];
            q[size_t(axisV)] = p[1];
            q[size_t(axisW)] = w;
            return q;
        };
        const auto planar = [](const Vec3f& p) { return Vec2{p[0] * 0.8f + 0.5f, p[2] * 0.8f + p[1] * 0.8f + 0.5f}; };
        Vec3f up{}, down{};
        up[size_t(axisW)] = 1.0f;
        down[size_t(axisW)] = -1.0f;
        for (size_t i = 1; i + 1 < outline.size(); ++i) {
            triangle(point(outline[0], w1), point(outline[i], w1), point(outline[i + 1], w1), up, planar);
            triangle(point(outline[0], w0), point(outline[i], w0), point(outline[i + 1], w0), down, planar);
        }
        Vec2 centre{0, 0};
        for (const Vec2& p : outline) {
            centre = {centre[0] + p[0] / float(outline.size()), centre[1] + p[1] / float(outline.size())};
        }
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vec2& a = outline[i];
            const Vec2& b = outline[(i + 1) % outline.size()];
            // The side's normal: perpendicular to the edge, away from the centre.
            Vec2 n{b[1] - a[1], a[0] - b[0]};
            const float len = std::hypot(n[0], n[1]);
            n = {n[0] / len, n[1] / len};
            const Vec2 mid{(a[0] + b[0]) / 2 - centre[0], (a[1] + b[1]) / 2 - centre[1]};
            if (n[0] * mid[0] + n[1] * mid[1] < 0.0f) {
                n = {-n[0], -n[1]};
            }
            const Vec3f normal = point(n, 0.0f);
            triangle(point(a, w0), point(b, w0), point(b, w1), normal, planar);
            triangle(point(a, w0), point(b, w1), point(a, w1), normal, planar);
        }
    }
};

constexpr int X = 0, Y = 1, Z = 2;

// arrow1: a flat arrow on the floor; arrow2: a double chevron on the floor; arrow3: an upright
// arrow pointing down at a spot. At rest they point along the game's -z (glTF's +z).
void writeArrowModel(const Pack& pack) {
    GltfWriter w;
    const struct {
        const char* name;
        float colour[4];
    } kinds[3] = {{"arrow1", {1.0f, 0.85f, 0.3f, 1}}, {"arrow2", {0.5f, 1.0f, 0.45f, 1}}, {"arrow3", {1.0f, 0.5f, 0.35f, 1}}};
    Solid shapes[3];
    shapes[0].extrude({{-0.22f, -0.8f}, {0.22f, -0.8f}, {0.22f, 0.2f}, {-0.22f, 0.2f}}, X, Z, 0.0f, 0.06f);
    shapes[0].extrude({{-0.6f, 0.2f}, {0.6f, 0.2f}, {0.0f, 1.0f}}, X, Z, 0.0f, 0.06f);
    for (const float dz : {-0.45f, 0.25f}) {
        shapes[1].extrude({{-0.7f, dz - 0.3f}, {-0.4f, dz - 0.3f}, {0.0f, dz + 0.25f}, {0.0f, dz + 0.55f}}, X, Z, 0.0f, 0.06f);
        shapes[1].extrude({{0.7f, dz - 0.3f}, {0.0f, dz + 0.55f}, {0.0f, dz + 0.25f}, {0.4f, dz - 0.3f}}, X, Z, 0.0f, 0.06f);
    }
    shapes[2].extrude({{-0.15f, 0.65f}, {0.15f, 0.65f}, {0.15f, 1.5f}, {-0.15f, 1.5f}}, X, Y, -0.05f, 0.05f);
    shapes[2].extrude({{-0.42f, 0.65f}, {0.42f, 0.65f}, {0.0f, 0.1f}}, X, Y, -0.05f, 0.05f);
    json roots = json::array();
    for (int k = 0; k < 3; ++k) {
        const auto& c = kinds[k].colour;
        const int material = w.add(
            "materials", json{{"name", std::string(kinds[k].name) + "_skin"},
                              {"extras",
                               {{"renderState", "KOVR_1LTAtx"},
                                {"textures", {"guide_arrow.png"}},
                                {"d3dMaterial", {{"diffuse", {c[0], c[1], c[2], c[3]}}, {"ambient", {c[0], c[1], c[2], 1}},
                                                 {"emissive", {c[0] * 0.35f, c[1] * 0.35f, c[2] * 0.35f, 1}}}}}}});
        const int mesh = w.add("meshes", {{"name", kinds[k].name}, {"primitives", {shapes[k].mesh.primitive(w, material)}}});
        roots.push_back(w.add("nodes", {{"name", kinds[k].name}, {"mesh", mesh}}));
    }
    w.add("scenes", {{"nodes", roots}});
    const auto bytes = w.glb();
    writeBytes(pack.asset("models/x/arrows.glb"), bytes.data(), bytes.size());
}

// A sign plate: its picture on the face toward the overlay's camera (glTF's +z, the game's -z)
// and on the back, mirrored; the edges take the picture's rim colour.
MeshData platePrimitive(float halfWidth, float halfHeight, float halfDepth) {
    MeshData plate;
    const auto corner = [&](float x, float y, float z, Vec3f n, Vec2 uv) {
        plate.positions.insert(plate.positions.end(), {x, y, z});
        plate.normals.insert(plate.normals.end(), n.begin(), n.end());
        plate.uvs.insert(plate.uvs.end(), uv.begin(), uv.end());
    };
    // Each face: four corners counter-clockwise seen from outside, then two triangles.
    const auto face = [&](const std::array<Vec3f, 4>& p, Vec3f n, const std::array<Vec2, 4>& uv) {
        const auto first = uint32_t(plate.vertexCount());
        for (int i = 0; i < 4; ++i) {
            corner(p[size_t(i)][0], p[size_t(i)][1], p[size_t(i)][2], n, uv[size_t(i)]);
        }
        plate.indices.insert(plate.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    };
    const float w = halfWidth, h = halfHeight, d = halfDepth;
    const Vec2 rim{0.01f, 0.02f};
    face({Vec3f{-w, -h, d}, {w, -h, d}, {w, h, d}, {-w, h, d}}, {0, 0, 1}, {Vec2{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    face({Vec3f{w, -h, -d}, {-w, -h, -d}, {-w, h, -d}, {w, h, -d}}, {0, 0, -1}, {Vec2{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    face({Vec3f{-w, h, d}, {w, h, d}, {w, h, -d}, {-w, h, -d}}, {0, 1, 0}, {rim, rim, rim, rim});
    face({Vec3f{-w, -h, -d}, {w, -h, -d}, {w, -h, d}, {-w, -h, d}}, {0, -1, 0}, {rim, rim, rim, rim});
    face({Vec3f{w, -h, d}, {w, -h, -d}, {w, h, -d}, {w, h, d}}, {1, 0, 0}, {rim, rim, rim, rim});
    face({Vec3f{-w, -h, -d}, {-w, -h, d}, {-w, h, d}, {-w, h, -d}}, {-1, 0, 0}, {rim, rim, rim, rim});
    return plate;
}

// A plate model of one node named after its picture, standing 1.5 m up; its first animation,
// when given, moves and turns it by keys (translations x y z, rotations x y z w).
void writePlateModel(const Pack& pack, const char* name, float halfWidth, float halfHeight,
                     const std::vector<float>& times, const std::vector<float>& moves, const std::vector<float>& turns) {
    GltfWriter w;
    const int material = w.add("materials", json{{"name", std::string(name) + "_face"},
                                                 {"extras", {{"renderState", "KOVR_1LT"}, {"textures", {name}}}}});
    const MeshData plate = platePrimitive(halfWidth, halfHeight, 0.05f);
    const int mesh = w.add("meshes", {{"name", name}, {"primitives", {plate.primitive(w, material)}}});
    w.add("nodes", {{"name", name}, {"mesh", mesh}, {"translation", {0, 1.5, 0}}});
    w.add("scenes", {{"nodes", {0}}});
    if (!times.empty()) {
        const int input = w.floats(times, "SCALAR", 1);
        json samplers = json::array({{{"input", input}, {"output", w.floats(moves, "VEC3", 3)}, {"interpolation", "LINEAR"}},
                                     {{"input", input}, {"output", w.floats(turns, "VEC4", 4)}, {"interpolation", "LINEAR"}}});
        json channels = json::array({{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}},
                                     {{"sampler", 1}, {"target", {{"node", 0}, {"path", "rotation"}}}}});
        w.add("animations", {{"name", "show"}, {"samplers", samplers}, {"channels", channels},
                             {"extras", {{"keyFramesPerSecond", 30}}}});
    }
    const auto bytes = w.glb();
    writeBytes(pack.asset(std::string("models/x/") + name + ".glb"), bytes.data(), bytes.size());
}

// The stages' titles: the "STAGE 1" (and "STAGE 1B") plate flies in from 8 m behind the camera's target while it
// turns to face the camera, stands, then tips back and away at the end. The game-over plate
// stands still.
void writeTitleModels(const Pack& pack) {
    const float half = 0.7854f;  // half of a quarter turn about y
    for (const char* name : {"stage1text", "stage1btext"}) {
        writePlateModel(pack, name, 2.0f, 0.5f, {0.0f, 0.5f, 1.0f, 1.33f},
                        {0, 1.5f, -8.0f, 0, 1.5f, 0, 0, 1.5f, 0, 0, 1.2f, 0.6f},
                        {0, std::sin(half), 0, std::cos(half), 0, 0, 0, 1, 0, 0, 0, 1, 0.17f, 0, 0, 0.9854f});
    }
    writePlateModel(pack, "gameover", 2.4f, 0.6f, {}, {}, {});
}

// The title camera of stage1: level with the plate, pulling back as the title plays.
void extendStage1Intro(const Pack& pack) {
    const std::filesystem::path path = pack.asset("gamedata/stages/stage1.json");
    json d = json::parse(std::ifstream(path));
    d["intro"]["camera"] = {{"eye", {0.0, 1.5, -3.0}}, {"eyeDelta", {0.0, 0.0, -6.0}}, {"target", {0.0, 1.5, 0.0}}};
    writeJson(path, d);
}

}  // namespace

void writeHintsPack(const Pack& pack) {
    const auto original = [&](const std::string& name) { return pack.asset("textures/original/" + name); };
    writeBmp(original("powups.bmp"), powupsPicture());
    writePng(original("go_sign.png"), goSignPicture());
    writePng(original("go_sign_glow.png"), goGlowPicture());
    writePng(original("guide_arrow.png"), arrowPicture());
    json entries = json::object();
    for (const char* name : {"powups.bmp", "go_sign.png", "go_sign_glow.png", "guide_arrow.png"}) {
        entries[name] = json{{"png", name}};
    }
    addTextureEntries(pack, entries);
    writeArrowModel(pack);
    writeTitleModels(pack);
    extendStage1Intro(pack);
}

}  // namespace content
