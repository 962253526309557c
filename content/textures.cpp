// The texture table textures/index.json and the pictures it names: the panel skin, one image of
// each channel layout, a BMP and a TGA found by stem, a picture that is not a power of two, one
// with a high-resolution version, entries stored once (SHARED.txt) and one whose file is missing.
// Three damaged files (cut short, empty, not a picture) and 64 large pictures for the loading
// benchmark complete it. A second table beside the asset folder lists its textures as an array.
#include "pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace content {
namespace {

using nlohmann::json;

// A picture whose channels follow smooth gradients plus a little noise, so every layout and size
// holds distinct, compressible content.
Image gradient(int width, int height, int channels, uint32_t seed) {
    Image image(width, height, channels);
    Random random;
    random.state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            for (int c = 0; c < channels; ++c) {
                const int base = c % 2 == 0 ? x * 255 / std::max(1, width - 1) : y * 255 / std::max(1, height - 1);
                p[c] = uint8_t(std::min(255, base + int(random.next() % 16)));
            }
            if (channels == 2 || channels == 4) {
                p[channels - 1] = uint8_t(((x / 4 + y / 4) % 2) == 0 ? 255 : 96);
            }
        }
    }
    return image;
}

// The 256 x 128 panel skin: its nine-slice source is the 64 x 64 block at the top right, with
// 24-texel borders; the panel is drawn from the skin's alpha, so only alpha shapes it.
Image panelSkin() {
    Image skin = gradient(256, 128, 4, 777);
    for (int y = 0; y < 64; ++y) {
        for (int x = 192; x < 256; ++x) {
            const int bx = x - 192;
            const int inset = std::min(std::min(bx, 63 - bx), std::min(y, 63 - y));
            uint8_t* p = skin.at(x, y);
            p[0] = p[1] = p[2] = 255;
            if (inset < 2) {
                p[3] = 0;  // the rounded edge's outside
            } else if (inset < 6) {
                p[3] = 255;  // the frame line
            } else if (inset < 24) {
                p[3] = uint8_t(230 - (inset - 6) * 2);
            } else {
                p[3] = 190;  // the centre
            }
            const int cornerX = std::min(bx, 63 - bx);
            const int cornerY = std::min(y, 63 - y);
            if (cornerX < 6 && cornerY < 6 && (6 - cornerX) * (6 - cornerX) + (6 - cornerY) * (6 - cornerY) > 25) {
                p[3] = 0;
            }
        }
    }
    return skin;
}

std::string readBack(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Large pictures of rings and stripes: cheap to write, costly enough to decode.
Image benchPicture(int n) {
    Image image(512, 512, 4);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const int dx = x - 256 + n * 3;
            const int dy = y - 256 - n * 2;
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t((dx * dx + dy * dy) / (64 + n));
            p[1] = uint8_t((x + n * 7) ^ y);
            p[2] = uint8_t(y / 2 + n * 4);
            p[3] = 255;
        }
    }
    return image;
}

json entry(const std::string& png) { return json{{"png", png}}; }

json entryWithHires(const std::string& png, const std::string& hires) {
    return json{{"png", png}, {"hires", json{{"png", hires}}}};
}

}  // namespace

void writeTextures(const Pack& pack) {
    const auto original = [&](const std::string& name) { return pack.asset("textures/original/" + name); };
    json textures = json::object();

    writePng(original("menu_ui.png"), panelSkin());
    writePng(original("grey.png"), gradient(64, 64, 1, 1));
    writePng(original("grey_alpha.png"), gradient(64, 64, 2, 2));
    writePng(original("rgb.png"), gradient(64, 32, 3, 3));
    writePng(original("rgba.png"), gradient(32, 32, 4, 4));
    writeBmp(original("hero.bmp"), gradient(64, 64, 3, 5));
    writeTga(original("villain.tga"), gradient(32, 64, 4, 6));
    writePng(original("npot.png"), gradient(100, 64, 4, 7));
    writePng(original("sky.png"), gradient(64, 64, 3, 8));
    writePng(pack.asset("textures/hires/sky_hi.png"), gradient(256, 256, 3, 8));
    writePng(original("stone.png"), gradient(64, 64, 3, 9));

    for (const char* name : {"panels1.tga", "menu_ui.png", "grey.png", "grey_alpha.png", "rgb.png", "rgba.png",
                             "hero.bmp", "villain.tga", "npot.png", "stone.png"}) {
        textures[name] = entry(name);
    }
    textures["sky.png"] = entryWithHires("sky.png", "sky_hi.png");
    // Not present under their own names: SHARED.txt points them at stored copies.
    textures["stone_copy.png"] = entry("stone_copy.png");
    textures["stone_twin.png"] = entry("stone_twin.png");
    textures["rgb_copy.png"] = entry("rgb_copy.png");
    // Listed, but its file was never made.
    textures["missing.png"] = entry("missing.png");
    // Damaged files: each must give a logged failure, never a crash.
    const std::vector<uint8_t> whole = [&] {
        writePng(original("broken_truncated.png"), gradient(64, 64, 4, 10));
        const std::string bytes = readBack(original("broken_truncated.png"));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    writeBytes(original("broken_truncated.png"), whole.data(), whole.size() / 2);
    writeBytes(original("broken_empty.png"), "", 0);
    writeText(original("broken_text.png"), "this file holds words, not a picture\n");
    for (const char* name : {"broken_truncated.png", "broken_empty.png", "broken_text.png"}) {
        textures[name] = entry(name);
    }

    for (int n = 0; n < 64; ++n) {
        const std::string name = "bench_" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".png";
        writePng(original(name), benchPicture(n));
        textures[name] = entry(name);
    }
    writeJson(pack.asset("textures/index.json"), json{{"textures", textures}});

    // The same reader takes an array, whose entries are keyed "0", "1", ...
    json list = json::array({entry("rgb.png"), entryWithHires("sky.png", "sky_hi.png"), entry("grey.png")});
    writeJson(pack.data / "TheVexa" / "array_index" / "textures" / "index.json", json{{"textures", list}});
}

}  // namespace content
