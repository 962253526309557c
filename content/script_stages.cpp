// The scripted stages: their descriptions' scene keys and the ".x" scene models that carry their
// machinery and its motion. Stage 4c: the bulldozer that drives back and forth across the
// heroes' start on stage1's street, with its two wheel sets and its paint.
#include "pack.h"
#include "scene_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace content {

namespace {

using nlohmann::json;

uint8_t level(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

// Worn yellow paint with a band of black and yellow hazard stripes along its bottom.
Image bulldozerPaint() {
    Image image(64, 64, 3);
    Random random;
    random.state = 4404;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double wear = 0.8 + 0.2 * random.unit();
            const bool stripe = y >= 52 && ((x + y) / 6) % 2 == 0;
            uint8_t* p = image.at(x, y);
            p[0] = level((stripe ? 30 : 230) * wear), p[1] = level((stripe ? 28 : 170) * wear);
            p[2] = level((stripe ? 25 : 30) * wear);
        }
    }
    return image;
}

// Black rubber with treads across it.
Image tyreRubber() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double tread = (y / 4) % 2 == 0 ? 1.0 : 0.55;
            uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = level(60 * tread + 8 * std::sin(x * 0.7));
        }
    }
    return image;
}

// A wheel set around its own hub: the axle and a cross of two treads that shows it turning.
std::vector<std::array<float, 6>> wheelSet() {
    return {{0, 0, 0, 1.0f, 0.08f, 0.08f}, {0, 0, 0, 0.95f, 0.36f, 0.13f}, {0, 0, 0, 0.95f, 0.13f, 0.36f}};
}

// The bulldozer's motion, in frames: out along +z across the start, a turn, back along -z, a
// turn (the drive starts over at 360 below checkpoint 4), then away to its parking place.
void writeBulldozer(const Pack& pack) {
    SceneWriter s;
    const float f = 1.0f / 30.0f;
    const int dozer = s.piece({"bulldozer",
                               {1.5f, 0, -4},
                               {{0, 0.75f, 0.2f, 0.9f, 0.35f, 1.3f},     // the body
                                {0, 1.5f, -0.45f, 0.6f, 0.45f, 0.5f},    // the cab
                                {0.5f, 1.5f, 0.6f, 0.06f, 0.35f, 0.06f}, // the exhaust
                                {0, 0.2f, 0.2f, 0.95f, 0.06f, 0.8f},     // the belly between the wheels
                                {0, 0.5f, 2.1f, 1.25f, 0.45f, 0.08f}},   // the blade
                               "bulldozer_paint",
                               "KOVR_1LT"});
    s.piece({"ruotebulld", {0, 0, 0}, wheelSet(), "tyre_rubber", "KOVR_1LT"});
    s.piece({"ruotebull0", {0, 0, 0}, wheelSet(), "tyre_rubber", "KOVR_1LT"});
    const std::vector<float> frames = {0, 140, 160, 340, 360, 420};
    std::vector<float> times;
    for (float frame : frames) {
        times.push_back(frame * f);
    }
    s.channel(dozer, "translation", times,
              {1.5f, 0, -4, 1.5f, 0, 4, 1.5f, 0, 4, 1.5f, 0, -4, 1.5f, 0, -4, -3.0f, 0, -4.5f});
    s.rotations(dozer, times,
                {Quat(), Quat(), axisTurn(0, 1, 0, 3.1416f), axisTurn(0, 1, 0, 3.1416f), axisTurn(0, 1, 0, 6.2832f),
                 axisTurn(0, 1, 0, 4.7124f)});
    s.save(pack.asset("models/x/stage4c.glb"));
}

void writePaints(const Pack& pack) {
    json entries = json::object();
    const auto tga = [&](const std::string& name, const Image& image) {
        writeTga(pack.asset("textures/original/" + name + ".tga"), image);
        entries[name + ".tga"] = json{{"png", name + ".tga"}};
    };
    tga("bulldozer_paint", bulldozerPaint());
    tga("tyre_rubber", tyreRubber());
    addTextureEntries(pack, entries);
}

}  // namespace

void writeScriptStages(const Pack& pack) {
    writeBulldozer(pack);
    writePaints(pack);
}

}  // namespace content
