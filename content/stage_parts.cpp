// The pieces the stage writers share (stage_parts.h).
#include "stage_parts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

using nlohmann::json;

// The corners go round the rectangle's edge: groundQuad(9, -4, 11, -2) gives (9,-4), (11,-4),
// (11,-2), (9,-2).
json groundQuad(double x0, double z0, double x1, double z1) {
    return json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
}

json floorEntry(double x0, double z0, double x1, double z1, double y, int id) {
    return {{"quad", groundQuad(x0, z0, x1, z1)}, {"y", y}, {"id", id}};
}

json wallEntry(double ax, double az, double bx, double bz, double height) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {-1.0, height}}};
}

// For x0 = 0 and x1 = 20, lengthSq is 400, the view spans x -2 to 22, and the walls and floor run
// from -5 to 25. The street stays open at its two ends; withinHall closes them.
json streetCheckpoint(double x0, double x1, double height) {
    const double length = x1 - x0;
    return {{"start", {x0, 0.0, 0.0}},
            {"end", {x1, 0.0, 0.0}},
            {"lengthSq", length * length},
            {"view", {{"minX", x0 - 2.0}, {"maxX", x1 + 2.0}, {"minZ", -6.0}, {"maxZ", 6.0}, {"minY", 1.0}}},
            {"camDist", {5.0, 8.0}},
            {"vplanes", {wallEntry(x0 - 5.0, -6.0, x1 + 5.0, -6.0, height), wallEntry(x0 - 5.0, 6.0, x1 + 5.0, 6.0, height)}},
            {"hplanes", {floorEntry(x0 - 5.0, -6.0, x1 + 5.0, 6.0, 0.0, 0)}}};
}

json shiftedZ(json checkpoint, double dz) {
    for (const char* key : {"start", "end"}) {
        checkpoint[key][2] = checkpoint[key][2].get<double>() + dz;
    }
    checkpoint["view"]["minZ"] = checkpoint["view"]["minZ"].get<double>() + dz;
    checkpoint["view"]["maxZ"] = checkpoint["view"]["maxZ"].get<double>() + dz;
    return checkpoint;
}

// Replaces the checkpoint's planes outright. The wall order matters: 0 and 1 are the sides, 2 and
// 3 the ends, and stage1's streets overwrite 0 and 1 by index to move the sides inward.
json withinHall(json checkpoint, double x0, double x1, double z, double height) {
    checkpoint["vplanes"] = {wallEntry(x0, z - 6.0, x1, z - 6.0, height), wallEntry(x0, z + 6.0, x1, z + 6.0, height),
                             wallEntry(x0, z - 6.0, x0, z + 6.0, height), wallEntry(x1, z - 6.0, x1, z + 6.0, height)};
    // json::array keeps this a list with one floor in it; bare braces round a single json value
    // may be taken as that value itself, depending on the compiler.
    checkpoint["hplanes"] = json::array({floorEntry(x0, z - 6.0, x1, z + 6.0, 0.0, 0)});
    return checkpoint;
}

json withLook(json stage, const json& clear, const json& fogColour) {
    stage["render"] = {{"fov", 0.785375}, {"near", 1.5}, {"far", 140.0}, {"clearColor", clear}};
    stage["ambientColor"] = {0.3, 0.3, 0.35};
    stage["fog"] = {{"enabled", true}, {"start", 20.0}, {"end", 70.0}, {"color", fogColour}};
    stage["gfx"] = stageEffectsLibrary();
    return stage;
}

json cameraKey(double x0, double x1) {
    return {{"start", {x0, 2.5, 7.0}}, {"end", {x1, 2.5, 7.0}}};
}

json sunLight() {
    return {{"type", "directional"},
            {"diffuse", {1.0, 0.95, 0.85, 1.0}},
            {"specular", {0.3, 0.3, 0.3, 1.0}},
            {"ambient", {0.25, 0.25, 0.3, 1.0}},
            {"position", {0.0, 10.0, 0.0}},
            {"direction", {-0.3, -1.0, 0.4}},
            {"attenuation", {1.0, 0.0, 0.0}},
            {"onAfterInit", true}};
}

json enemyAt(int type, double x, double z, int life) {
    return {{"type", type}, {"pos", {x, 0.0, z}}, {"dir", 1.571}, {"life", life}};
}

namespace {

// One frame: a square of the given half size on the particle dot, in one ARGB colour.
json dotFrame(double half, const char* argb) {
    json vertices = json::array();
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        // v runs against y: corner (-1,-1) gets uv (0,1) and corner (1,1) gets (1,0).
        vertices.push_back({{"pos", {c[0] * half, c[1] * half, 0.0}},
                            {"uv", {c[0] > 0 ? 1.0 : 0.0, c[1] > 0 ? 0.0 : 1.0}},
                            {"color", argb}});
    }
    return {{"texture", "particle.bmp"}, {"vertices", vertices}};
}

}  // namespace

// The blow flashes grow and fade from yellow to red; the dust grows grey and thins out; the
// trails' ribbon is a small bright dot the hero's colour tints; the props' smoke swells dark
// grey; the stage's sparks are small and orange.
json stageEffectsLibrary() {
    const json flash = {dotFrame(0.12, "FFFFF0A0"), dotFrame(0.2, "C0FFA040"), dotFrame(0.26, "60FF4020")};
    const json dust = {dotFrame(0.1, "A0B0A890"), dotFrame(0.18, "70A09880"), dotFrame(0.25, "30908870")};
    const json ribbon = {dotFrame(0.09, "FFFFFFFF"), dotFrame(0.08, "FFFFFFFF"), dotFrame(0.07, "FFFFFFFF")};
    const json smoke = {dotFrame(0.3, "90706A66"), dotFrame(0.55, "60605A56"), dotFrame(0.8, "20504A48")};
    const json sparks = {dotFrame(0.06, "FFFFD080"), dotFrame(0.09, "C0FF9030"), dotFrame(0.11, "50FF5010")};
    json gfx = json::object();
    for (int type = 1; type <= 8; ++type) {
        // Types 1 to 5 and 8 share the flash.
        gfx["general.Gfx" + std::to_string(type) + "Frame"] = type == 6 ? dust : type == 7 ? ribbon : flash;
    }
    gfx["stage.Gfx1Frame"] = smoke;
    gfx["stage.Gfx2Frame"] = sparks;
    return gfx;
}

namespace {

// Clamping comes first because casting a double outside 0..255 to uint8_t is undefined; the cast
// then drops the fraction.
uint8_t byte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

}  // namespace

Image surface(int w, int h, double r, double g, double b, int pattern, uint32_t seed) {
    Image image(w, h, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Drawn once per pixel before the pattern is looked at, so the noise of a given seed
            // and size is the same under every pattern.
            double shade = 0.85 + 0.15 * random.unit();
            if (pattern == 1) {
                const int row = y / 8;
                // Bricks are 16 by 8 pixels and odd rows shift by half a brick: row 0 has its
                // joints at x 0, 16, 32, row 1 at x 8, 24, 40.
                const bool mortar = y % 8 == 0 || (x + (row % 2) * 8) % 16 == 0;
                shade *= mortar ? 0.55 : 1.0;
            } else if (pattern == 2) {
                shade *= y % 16 == 0 ? 0.5 : 0.9 + 0.1 * std::sin(x * 0.4 + y);
            } else if (pattern == 3) {
                shade *= (x / 8) % 2 == 0 ? 1.0 : 0.7;
            } else if (pattern == 4) {
                const bool lane = std::abs(y - h / 2) < 2 && (x / 16) % 2 == 0;
                uint8_t* p = image.at(x, y);
                p[0] = byte((lane ? 230 : 70) * shade), p[1] = byte((lane ? 220 : 72) * shade), p[2] = byte((lane ? 120 : 78) * shade);
                // Lane marks use fixed colours in place of r, g and b; without this jump the write
                // below would paint over them.
                continue;
            }
            uint8_t* p = image.at(x, y);
            p[0] = byte(r * shade), p[1] = byte(g * shade), p[2] = byte(b * shade);
        }
    }
    return image;
}

Boxes tiles(float x0, float x1, float step, float y, float z, float halfY, float halfZ) {
    Boxes boxes;
    // The 0.01 slack stops rounding in the summed x from adding a box at the end. A span that step
    // does not divide overshoots: 0 to 10 by 4 gives three boxes reaching 12. step must be above
    // zero or the loop does not end.
    for (float x = x0; x < x1 - 0.01f; x += step) {
        boxes.push_back({x + step * 0.5f, y, z, step * 0.5f, halfY, halfZ});
    }
    return boxes;
}

void breakMotion(SceneWriter& s, int node, float breakTilt, float sink, const std::array<float, 3>& at) {
    const float f = 1.0f / 30.0f;  // seconds per frame
    const Quat rest;
    // The rest pose is keyed at both 8 and 10, so the shake is over before the tilt starts.
    s.rotations(node, {0, 4 * f, 8 * f, 10 * f, 40 * f},
                {rest, axisTurn(0, 1, 0, 0.2f), rest, rest, axisTurn(1, 0, 0, breakTilt)});
    // These keys hold whole positions, not offsets, so at must be the place the node was given.
    s.channel(node, "translation", {0, 10 * f, 40 * f},
              {at[0], at[1], at[2], at[0], at[1], at[2], at[0], at[1] - sink, at[2]});
}

}  // namespace content
