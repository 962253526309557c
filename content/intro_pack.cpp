// The intro's files: the maker's logo video in a big and a small edition, each hero's intro video
// (MPEG-1 at 25 frames a second, the small ones at half size), the story pictures intro01.bmp to
// intro09.bmp and the heroes' pictures, a splash picture, and the overlay's intro.json with two
// clips.
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {
namespace {

using nlohmann::json;

constexpr const char* heroes[4] = {"max", "alfred", "bruce", "lisa"};
// Each hero's colour, red, green, blue.
constexpr uint8_t heroColours[4][3] = {{220, 60, 40}, {60, 120, 230}, {60, 190, 90}, {230, 180, 40}};

void paint(Image& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
        uint8_t* p = image.at(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
}

// The logo video: an orange ring closing around a white bar over dark violet, then the name.
Image logoFrame(int n, int width, int height, int count) {
    Image image(width, height, 3);
    const float t = float(n) / float(count - 1);
    const float s = float(height) / 360.0f;
    const float cx = float(width) / 2.0f, cy = float(height) * 0.42f;
    const float ring = 110.0f * s * std::min(1.0f, t * 2.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float d = std::hypot(float(x) - cx, float(y) - cy);
            uint8_t r = uint8_t(20 + 20 * t), g = 8, b = uint8_t(30 + 30 * t);
            if (std::fabs(d - ring) < 12.0f * s) {
                r = 255, g = uint8_t(150 - 80 * (float(y) / float(height))), b = 30;
            } else if (d < ring - 12.0f * s) {
                r = 40, g = 12, b = 60;
            }
            paint(image, x, y, r, g, b);
        }
    }
    const int bar = int(ring * 0.8f);
    for (int y = int(cy - 10 * s); y < int(cy + 10 * s); ++y) {
        for (int x = int(cx) - bar; x < int(cx) + bar; ++x) {
            paint(image, x, y, 240, 240, 255);
        }
    }
    if (t > 0.5f) {
        const uint8_t gold[4] = {255, 190, 30, 255};
        const int scale = std::max(1, int(6 * s));
        drawPackText(image, int(cx) - 5 * 6 * scale / 2, int(float(height) * 0.8f), "ZELKO", scale, gold);
    }
    return image;
}

// A hero's intro video: the hero's colour sweeping across, and the hero's name sliding in.
Image heroFrame(int hero, int n, int width, int height) {
    Image image(width, height, 3);
    const uint8_t* c = heroColours[hero];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float wave = 0.5f + 0.5f * std::sin(float(x) * 0.02f + float(n) * 0.2f + float(y) * 0.01f);
            paint(image, x, y, uint8_t(c[0] * wave), uint8_t(c[1] * wave), uint8_t(c[2] * wave));
        }
    }
    std::string name = heroes[hero];
    std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return char(ch - 'a' + 'A'); });
    const int scale = std::max(1, height / 45);
    const uint8_t white[4] = {255, 255, 255, 255};
    drawPackText(image, width - n * width / 40, height / 2 - 3 * scale, name, scale, white);
    return image;
}

// A story picture: a street at dusk under a sky of the picture's own colour, a sun or moon, two
// rows of buildings with lit windows, and a figure on the pavement, laid out anew on each picture.
void fillRect(Image& image, int x0, int y0, int x1, int y1, const uint8_t (&c)[3]) {
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            paint(image, x, y, c[0], c[1], c[2]);
        }
    }
}

void paintSky(Image& image, const uint8_t (&hue)[3], int horizon) {
    for (int y = 0; y < horizon; ++y) {
        const float t = float(y) / float(horizon);  // 0 at the top, 1 at the horizon
        for (int x = 0; x < image.width; ++x) {
            paint(image, x, y, uint8_t(hue[0] * (0.25f + 0.75f * t)), uint8_t(hue[1] * (0.25f + 0.75f * t)),
                  uint8_t(std::min(255.0f, hue[2] * (0.35f + 0.65f * t) + 20.0f * (1.0f - t))));
        }
    }
}

void paintDisc(Image& image, int cx, int cy, int radius, const uint8_t (&c)[3]) {
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
                paint(image, x, y, c[0], c[1], c[2]);
            }
        }
    }
}

// One row of buildings standing on the ground line, each with a grid of windows, some lit.
void paintBuildings(Image& image, Random& random, int ground, int minHeight, int maxHeight, const uint8_t (&wall)[3]) {
    const uint8_t lit[3] = {255, 214, 120};
    const uint8_t dark[3] = {uint8_t(wall[0] / 2), uint8_t(wall[1] / 2), uint8_t(wall[2] / 2)};
    int x = -int(random.next() % 20);
    while (x < image.width) {
        const int w = 24 + int(random.next() % 28);
        const int h = minHeight + int(random.next() % uint32_t(maxHeight - minHeight));
        fillRect(image, x, ground - h, x + w - 2, ground, wall);
        for (int wy = ground - h + 6; wy < ground - 8; wy += 10) {
            for (int wx = x + 4; wx < x + w - 8; wx += 8) {
                fillRect(image, wx, wy, wx + 4, wy + 5, random.next() % 3 == 0 ? lit : dark);
            }
        }
        x += w;
    }
}

// A figure in a long coat seen from behind, lit from one side.
void paintFigure(Image& image, int cx, int feet, const uint8_t (&rim)[3]) {
    const uint8_t body[3] = {18, 14, 22};
    fillRect(image, cx - 9, feet - 20, cx - 3, feet, body);       // legs
    fillRect(image, cx + 3, feet - 20, cx + 9, feet, body);
    fillRect(image, cx - 13, feet - 52, cx + 13, feet - 18, body);  // coat
    paintDisc(image, cx, feet - 60, 8, body);                       // head
    fillRect(image, cx + 11, feet - 50, cx + 13, feet - 20, rim);    // the lit edge
}

Image storyPicture(int index) {
    static const uint8_t colours[9][3] = {{200, 40, 40},  {40, 160, 60},  {40, 80, 200},  {200, 160, 40}, {150, 50, 180},
                                          {40, 170, 170}, {220, 110, 30}, {110, 110, 110}, {180, 60, 120}};
    const uint8_t(&hue)[3] = colours[index];
    Image image(256, 256, 3);
    Random random;
    random.state = 977u * uint32_t(index + 1);
    const int horizon = 170;
    paintSky(image, hue, horizon);
    const uint8_t glow[3] = {255, 236, 200};
    paintDisc(image, 30 + int(random.next() % 196), 28 + int(random.next() % 50), 12 + index % 3 * 3, glow);
    const uint8_t far[3] = {uint8_t(hue[0] / 3 + 20), uint8_t(hue[1] / 3 + 20), uint8_t(hue[2] / 3 + 30)};
    paintBuildings(image, random, horizon + 20, 50, 110, far);
    const uint8_t near[3] = {32, 28, 40};
    paintBuildings(image, random, 212, 40, 120, near);
    const uint8_t street[3] = {44, 42, 50};
    fillRect(image, 0, 212, 256, 256, street);
    const uint8_t line[3] = {200, 190, 150};
    for (int x = 8; x < 256; x += 36) {
        fillRect(image, x, 234, x + 18, 237, line);
    }
    paintFigure(image, 40 + int(random.next() % 176), 226, glow);
    return image;
}

Image heroPicture(int hero) {
    Image image(256, 256, 3);
    const uint8_t* c = heroColours[hero];
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float level = 0.35f + 0.65f * float(255 - y) / 255.0f;
            paint(image, x, y, uint8_t(c[0] * level), uint8_t(c[1] * level), uint8_t(c[2] * level));
        }
    }
    std::string name = heroes[hero];
    std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return char(ch - 'a' + 'A'); });
    const uint8_t white[4] = {255, 255, 255, 255};
    drawPackText(image, 128 - int(name.size()) * 6 * 5 / 2, 200, name, 5, white);
    return image;
}

void writeVideo(const Pack& pack, const std::string& name, const VideoFrames& frames) {
    const std::vector<uint8_t> bytes = encodeMpeg1(frames);
    writeBytes(pack.asset("video/" + name), bytes.data(), bytes.size());
}

}  // namespace

void writeIntroPack(const Pack& pack) {
    for (const bool big : {true, false}) {
        const int w = big ? 640 : 320;
        const int h = big ? 360 : 180;
        writeVideo(pack, big ? "zelkologob.mpg" : "zelkologos.mpg",
                   {w, h, 25, 75, [w, h](int n) { return logoFrame(n, w, h, 75); }});
        for (int hero = 0; hero < 4; ++hero) {
            writeVideo(pack, std::string(heroes[hero]) + "intro" + (big ? "b" : "s") + ".mpg",
                       {w, h, 25, 50, [hero, w, h](int n) { return heroFrame(hero, n, w, h); }});
        }
    }
    json entries = json::object();
    const auto original = [&](const std::string& name) { return pack.asset("textures/original/" + name); };
    for (int i = 0; i < 9; ++i) {
        const std::string name = "intro0" + std::to_string(i + 1) + ".bmp";
        writeBmp(original(name), storyPicture(i));
        entries[name] = json{{"png", name}};
    }
    for (int hero = 0; hero < 4; ++hero) {
        const std::string name = std::string("intro") + heroes[hero] + ".bmp";
        writeBmp(original(name), heroPicture(hero));
        entries[name] = json{{"png", name}};
    }
    Image splash = logoFrame(74, 320, 240, 75);
    writeBmp(original("splash_vexa.bmp"), splash);
    entries["splash_vexa.bmp"] = json{{"png", "splash_vexa.bmp"}};
    addTextureEntries(pack, entries);

    // The testbed's overlay: two clips after the logo, over a dark blue background.
    const json intro = {{"music", "no gates.mp3"},
                        {"voices", true},
                        {"background", {0.05, 0.05, 0.2}},
                        {"clips",
                         {{{"video", "maxintrob.mpg"}, {"sound", "maxintro.wav"}, {"voice", "alfredintro.wav"}},
                          {{"video", "alfredintrob.mpg"}, {"sound", "alfredintro.wav"}, {"voice", ""}}}}};
    writeJson(pack.data / "TheVexa" / "overlay" / "video" / "intro.json", intro);
}

}  // namespace content
