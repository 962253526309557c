// What a stage's load draws beside its scene: the particle, rain, splash and sky pictures, and the
// pictures of the stage title and the game-over sign (their plates are the hints pack's).
#include "pack.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using nlohmann::json;

uint8_t byte(double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// A soft round dot, white in its middle and black at its rim, for sparks, blood and flashes:
// they are drawn adding their colour, so only black adds nothing around the dot.
Image particle() {
    Image image(32, 32, 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double d = std::hypot(x - 15.5, y - 15.5) / 15.5;
            const double a = std::max(0.0, 1.0 - d * d);
            uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = byte(a);
            p[3] = byte(a);
        }
    }
    return image;
}

// Falling streaks on a clear ground, in columns that repeat across the picture.
Image rainStreaks(Random& random) {
    Image image(64, 128, 4);
    for (int column = 0; column < 64; column += 4) {
        const int top = int(random.next() % 128);
        const int length = 12 + int(random.next() % 20);
        for (int i = 0; i < length; ++i) {
            uint8_t* p = image.at(column + int(random.next() % 2), (top + i) % 128);
            p[0] = 190, p[1] = 200, p[2] = 220;
            p[3] = byte(0.5 * double(i) / length);
        }
    }
    return image;
}

// Splash rings on the wet ground, one frame of three.
Image splash(Random& random, int frame) {
    Image image(64, 64, 4);
    for (int n = 0; n < 10; ++n) {
        const double cx = random.next() % 64, cy = random.next() % 64, r = 1.5 + frame * 1.5;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const double d = std::abs(std::hypot(x - cx, y - cy) - r);
                if (d < 0.8) {
                    uint8_t* p = image.at(x, y);
                    p[0] = 200, p[1] = 210, p[2] = 230;
                    p[3] = std::max(p[3], byte((0.8 - d) * (1.0 - frame * 0.25)));
                }
            }
        }
    }
    return image;
}

// An evening sky: deep blue above, orange at the horizon, a few light clouds.
Image sky(Random& random) {
    Image image(128, 64, 3);
    for (int y = 0; y < 64; ++y) {
        const double t = y / 63.0;
        for (int x = 0; x < 128; ++x) {
            const double cloud = 0.08 * std::sin(x * 0.15 + y * 0.3) * std::sin(y * 0.2) + 0.02 * random.unit();
            uint8_t* p = image.at(x, y);
            p[0] = byte(0.15 + 0.8 * t * t + cloud);
            p[1] = byte(0.2 + 0.35 * t + cloud);
            p[2] = byte(0.45 - 0.2 * t + cloud);
        }
    }
    return image;
}

// A sign picture: a dark plate with a coloured border and the text in the middle.
Image sign(const char* text, const uint8_t (&ink)[4]) {
    Image image(128, 32, 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool border = x < 2 || y < 2 || x > 125 || y > 29;
            uint8_t* p = image.at(x, y);
            p[0] = border ? ink[0] : 20, p[1] = border ? ink[1] : 20, p[2] = border ? ink[2] : 28;
            p[3] = 255;
        }
    }
    const int width = int(std::string_view(text).size()) * 6 * 2;
    drawPackText(image, (128 - width) / 2, 9, text, 2, ink);
    return image;
}

}  // namespace

void writeStageEffects(const Pack& pack) {
    Random random;
    random.state = 4242;
    const auto original = [&](const std::string& name) { return pack.asset("textures/original/" + name); };
    json entries = json::object();
    const auto add = [&](const std::string& name) { entries[name] = json{{"png", name}}; };

    writeBmp(original("particle.bmp"), particle());
    add("particle.bmp");
    writeTga(original("rain.tga"), rainStreaks(random));
    add("rain.tga");
    for (int frame = 1; frame <= 3; ++frame) {
        const std::string name = "rainspurt" + std::to_string(frame) + ".tga";
        writeTga(original(name), splash(random, frame - 1));
        add(name);
    }
    writeBmp(original("skydome.bmp"), sky(random));
    add("skydome.bmp");
    const uint8_t gold[4] = {240, 190, 60, 255};
    const uint8_t red[4] = {220, 50, 40, 255};
    writeTga(original("stage1text.tga"), sign("STAGE 1", gold));
    add("stage1text.tga");
    writeTga(original("stage1btext.tga"), sign("STAGE 1B", gold));
    add("stage1btext.tga");
    writeTga(original("gameover.tga"), sign("GAME OVER", red));
    add("gameover.tga");
    addTextureEntries(pack, entries);
}

}  // namespace content
