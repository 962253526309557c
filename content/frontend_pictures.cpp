// The frontend's pictures: the menu and story font text1.tga, the story chapters' pictures
// inter01.bmp to inter10.bmp (painted city scenes), the maker's logo zelkologo.bmp, the story
// map's water frames water01.tga to water13.tga and its facade and ground textures.
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {
namespace {

using nlohmann::json;

// Paints pictures in memory, pixel by pixel, and writes them as TGA and BMP files under
// textures/original. The shapes go through a few shared primitives: put blends one pixel, and
// fillRect and fillDisc build on it, so they share its clipping and rounding. A chapter scene is
// layered from back to front as sky, skyline, ground, figures and frame, with one seeded random
// generator handed from step to step, so the order of draws decides the result.
// writeFrontendPictures runs the painters in turn, collects an entry for each file it writes and
// registers the entries together at the end.
constexpr float pi = 3.14159265f;

// Channels run from 0 for dark to 1 for full. Sums may leave that range, as in speckled, because
// byte clamps them when they are stored.
struct Rgb {
    float r, g, b;
};

// t = 0 gives a and t = 1 gives b. t isn't clamped, so a value outside that range runs past the
// two colours.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1
// becomes 255.5, cut to 255.
uint8_t byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Pixels outside the image are dropped, so callers may draw shapes that hang over an edge, such as
// the first block of a skyline.
void put(Image& image, int x, int y, Rgb c, float alpha = 1.0f) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    uint8_t* p = image.at(x, y);
    const Rgb old{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    const Rgb out = mix(old, c, alpha);
    p[0] = byte(out.r);
    p[1] = byte(out.g);
    p[2] = byte(out.b);
    // A four-channel pixel ends up opaque whatever alpha was: alpha weighs the new colour against
    // the old one and isn't stored.
    if (image.channels == 4) {
        p[3] = 255;
    }
}

// x1 and y1 are exclusive, so 92 to 164 is 72 pixels wide. An empty or reversed range draws
// nothing.
void fillRect(Image& image, int x0, int y0, int x1, int y1, Rgb c, float alpha = 1.0f) {
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            put(image, x, y, c, alpha);
        }
    }
}

void fillDisc(Image& image, float cx, float cy, float radius, Rgb c, float glow) {
    // The square searched must hold the disc and its glow. Radius 16 with glow 12.8 gives
    // int(28.8) + 1 = 29 pixels to each side of the centre.
    const int reach = int(radius + glow) + 1;
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y) {
        for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
            const float d = std::hypot(float(x) - cx, float(y) - cy);
            if (d <= radius) {
                put(image, x, y, c);
            } else if (glow > 0.0f && d < radius + glow) {
                // The glow starts at half strength on the rim and fades to nothing at radius +
                // glow. With radius 16 and glow 12.8, a pixel at distance 22.4 gets 0.5 * (1 - 6.4
                // / 12.8) = 0.25.
                put(image, x, y, c, 0.5f * (1.0f - (d - radius) / glow));
            }
        }
    }
}

// The look of one painted scene: a sky, a sun or moon, a skyline with lit windows, a street or
// a stretch of water, and maybe two figures standing on it.
struct Scene {
    Rgb skyTop, skyBottom;
    Rgb sun;
    // In pixels of the 256 x 256 picture. The skyline is painted after the sun, so a low sun is
    // partly hidden behind the blocks.
    float sunX, sunY, sunRadius;
    Rgb buildings, windows;
    float windowShare;  // share of windows lit
    Rgb ground;
    bool water;
    bool stars;
    int figures;        // 0 to 2 silhouettes
    Rgb flames;         // a glow rising from the skyline; black for none
    // Start state of the scene's random generator: stars, blocks, masts and lit windows follow
    // from it.
    uint32_t seed;
};

void paintSky(Image& image, const Scene& s, Random& random) {
    for (int y = 0; y < image.height; ++y) {
        const Rgb row = mix(s.skyTop, s.skyBottom, float(y) / float(image.height));
        for (int x = 0; x < image.width; ++x) {
            put(image, x, y, row);
        }
    }
    if (s.stars) {
        // A star takes three draws: column, row in the upper half, and strength. Changing the
        // number of stars or draws shifts the sequence and so changes the skyline painted
        // afterwards.
        for (int i = 0; i < 90; ++i) {
            const int x = int(random.next() % uint32_t(image.width));
            const int y = int(random.next() % uint32_t(image.height / 2));
            put(image, x, y, {1, 1, 0.9f}, 0.4f + 0.6f * random.unit());
        }
    }
    // The sun comes after the stars so that none shine through its disc.
    fillDisc(image, s.sunX, s.sunY, s.sunRadius, s.sun, s.sunRadius * 0.8f);
}

void paintSkyline(Image& image, const Scene& s, Random& random, int horizon) {
    // Two rows of blocks: a far, paler one and a near, darker one.
    for (int layer = 0; layer < 2; ++layer) {
        // The far layer is pulled 45 percent towards the sky's lower colour, which reads as haze.
        // It is painted first, so the near blocks cover it.
        const Rgb body = layer == 0 ? mix(s.buildings, s.skyBottom, 0.45f) : s.buildings;
        // Starting up to 19 pixels left of the picture lets the edge cut through a block, so the
        // row doesn't begin in step with it.
        int x = -int(random.next() % 20);
        while (x < image.width) {
            const int width = 14 + int(random.next() % 26);
            // Far blocks are 50 to 139 pixels high and near ones 30 to 99, so the far row can show
            // above the near one.
            const int height = (layer == 0 ? 50 : 30) + int(random.next() % (layer == 0 ? 90u : 70u));
            const int top = horizon - height;
            // The exclusive right edge with its -1 leaves the block's last column unpainted.
            // Together with the 0 to 3 added to x below, neighbours stand 1 to 4 columns apart.
            fillRect(image, x, top, x + width - 1, horizon, body);
            if (random.unit() < 0.3f) {  // a mast or a water tank on the roof
                fillRect(image, x + width / 2 - 1, top - 10, x + width / 2 + 1, top, body);
            }
            for (int wy = top + 4; wy < horizon - 4; wy += 7) {
                // Windows are 2 x 3 pixels on a grid of 5 x 7, kept off the block's edges. A block
                // 14 wide gets two columns, at x + 3 and x + 8.
                for (int wx = x + 3; wx < x + width - 4; wx += 5) {
                    if (random.unit() < s.windowShare) {
                        fillRect(image, wx, wy, wx + 2, wy + 3, s.windows, layer == 0 ? 0.5f : 0.95f);
                    }
                }
            }
            x += width + int(random.next() % 4);
        }
    }
    if (s.flames.r + s.flames.g + s.flames.b > 0.0f) {
        // The glow covers the 120 rows above the horizon, over sky and blocks alike, growing from
        // nothing at the top to just under 0.45 at the bottom. The sine varies it in slanted bands
        // and takes no random draws.
        for (int y = horizon - 120; y < horizon; ++y) {
            const float t = float(y - (horizon - 120)) / 120.0f;
            for (int x = 0; x < image.width; ++x) {
                const float flicker = 0.5f + 0.5f * std::sin(float(x) * 0.13f + float(y) * 0.05f);
                put(image, x, y, s.flames, 0.45f * t * flicker);
            }
        }
    }
}

void paintGround(Image& image, const Scene& s, int horizon) {
    for (int y = horizon; y < image.height; ++y) {
        // t runs from 0 at the horizon towards 1 at the bottom, so the horizon must lie above the
        // image's last row; at its height this would divide by zero. The ground darkens to about
        // 40 percent of its colour.
        const float t = float(y - horizon) / float(image.height - horizon);
        for (int x = 0; x < image.width; ++x) {
            Rgb c = mix(s.ground, mix(s.ground, {0, 0, 0}, 0.6f), t);
            if (s.water) {
                // The sky and the lights mirrored, broken by ripples.
                const int mirrored = std::clamp(2 * horizon - y + int(3.0f * std::sin(float(y) * 0.9f)), 0,
                                                image.height - 1);
                // Reads back pixels already painted, so the sky and skyline must be in place
                // first. With the horizon at 176, row 216 mirrors row 136 and row 255 mirrors row
                // 97, shifted by up to 2 rows of ripple.
                const uint8_t* above = image.at(std::clamp(x, 0, image.width - 1), mirrored);
                c = mix(c, {above[0] / 255.0f, above[1] / 255.0f, above[2] / 255.0f}, 0.55f);
            } else if (y >= horizon + 34 && y < horizon + 37 && (x / 16) % 2 == 0) {
                c = mix(c, {0.9f, 0.85f, 0.5f}, 0.6f);  // the street's middle line
            }
            put(image, x, y, c);
        }
    }
}

// A figure from a head, a body and two legs, dark against the light.
void paintFigure(Image& image, int feetX, int feetY, int height, Rgb c) {
    // The proportions follow from height in whole pixels. At height 70 the head's radius is 10,
    // the body starts 50 above the feet and the legs 35 above them.
    const int head = height / 7;
    fillDisc(image, float(feetX), float(feetY - height + head), float(head), c, 0.0f);
    fillRect(image, feetX - height / 7, feetY - height + 2 * head, feetX + height / 7, feetY - height / 2, c);
    // The left leg stops before feetX - 1 and the right one starts at feetX + 1, which leaves a
    // gap of two columns between them.
    fillRect(image, feetX - height / 7, feetY - height / 2, feetX - 1, feetY, c);
    fillRect(image, feetX + 1, feetY - height / 2, feetX + height / 7, feetY, c);
    // The arms hang beside the body from the shoulders and end at a third of the height, below the
    // top of the legs.
    fillRect(image, feetX - height / 4, feetY - height + 2 * head, feetX - height / 7, feetY - height / 3, c);
    fillRect(image, feetX + height / 7, feetY - height + 2 * head, feetX + height / 4, feetY - height / 3, c);
}

Image paintScene(const Scene& s) {
    Image image(256, 256, 3);
    Random random;
    // The state must be set before paintSky, which makes the first draws. Seeding here for each
    // scene keeps one chapter's changes from altering another's picture.
    random.state = s.seed;
    // Row 176 leaves 80 rows of ground. The figures' feet at 236 and 240 stand on it, while their
    // heads rise to the skyline.
    const int horizon = 176;
    paintSky(image, s, random);
    paintSkyline(image, s, random, horizon);
    paintGround(image, s, horizon);
    const Rgb shadow{0.03f, 0.02f, 0.04f};
    if (s.figures >= 1) {
        paintFigure(image, 96, 236, 70, shadow);
    }
    if (s.figures >= 2) {
        paintFigure(image, 156, 240, 78, shadow);
    }
    // A dark frame so the picture sits in its square like a panel of a comic.
    for (int i = 0; i < 4; ++i) {
        // Each strip leaves 20 percent of the colour below it. In the corners a row and a column
        // overlap, leaving 4 percent.
        fillRect(image, 0, i, 256, i + 1, {0, 0, 0}, 0.8f);
        fillRect(image, 0, 255 - i, 256, 256 - i, {0, 0, 0}, 0.8f);
        fillRect(image, i, 0, i + 1, 256, {0, 0, 0}, 0.8f);
        fillRect(image, 255 - i, 0, 256 - i, 256, {0, 0, 0}, 0.8f);
    }
    return image;
}

// The ten chapter pictures, from the first night in the city to the dawn after the last fight.
const Scene scenes[10] = {
    {{0.02f, 0.03f, 0.12f}, {0.20f, 0.15f, 0.35f}, {0.95f, 0.95f, 0.85f}, 190, 50, 16, {0.05f, 0.05f, 0.10f},
     {1.0f, 0.85f, 0.4f}, 0.35f, {0.10f, 0.10f, 0.14f}, false, true, 0, {0, 0, 0}, 101},
    {{0.05f, 0.02f, 0.10f}, {0.35f, 0.12f, 0.30f}, {0.9f, 0.5f, 0.6f}, 60, 70, 10, {0.08f, 0.04f, 0.10f},
     {0.6f, 0.9f, 1.0f}, 0.25f, {0.15f, 0.10f, 0.16f}, false, true, 1, {0, 0, 0}, 102},
    {{0.30f, 0.10f, 0.20f}, {1.00f, 0.55f, 0.20f}, {1.0f, 0.85f, 0.4f}, 128, 150, 34, {0.12f, 0.05f, 0.10f},
     {1.0f, 0.9f, 0.5f}, 0.15f, {0.18f, 0.08f, 0.08f}, false, false, 2, {0, 0, 0}, 103},
    {{0.02f, 0.05f, 0.15f}, {0.10f, 0.25f, 0.40f}, {0.85f, 0.9f, 1.0f}, 70, 40, 14, {0.04f, 0.06f, 0.12f},
     {0.9f, 0.95f, 0.7f}, 0.3f, {0.05f, 0.12f, 0.25f}, true, true, 0, {0, 0, 0}, 104},
    {{0.15f, 0.00f, 0.25f}, {0.60f, 0.10f, 0.55f}, {0.3f, 1.0f, 0.9f}, 200, 90, 12, {0.10f, 0.02f, 0.15f},
     {1.0f, 0.3f, 0.9f}, 0.5f, {0.20f, 0.05f, 0.25f}, false, false, 2, {0, 0, 0}, 105},
    {{0.10f, 0.02f, 0.02f}, {0.50f, 0.15f, 0.05f}, {1.0f, 0.6f, 0.2f}, 40, 60, 8, {0.06f, 0.03f, 0.03f},
     {1.0f, 0.7f, 0.3f}, 0.2f, {0.12f, 0.06f, 0.04f}, false, false, 1, {1.0f, 0.4f, 0.1f}, 106},
    {{0.00f, 0.00f, 0.05f}, {0.15f, 0.05f, 0.20f}, {1.0f, 0.2f, 0.2f}, 128, 60, 22, {0.03f, 0.02f, 0.06f},
     {1.0f, 0.25f, 0.25f}, 0.3f, {0.08f, 0.04f, 0.10f}, false, true, 0, {0, 0, 0}, 107},
    {{0.20f, 0.05f, 0.00f}, {0.90f, 0.45f, 0.10f}, {1.0f, 1.0f, 0.7f}, 150, 110, 40, {0.10f, 0.04f, 0.02f},
     {1.0f, 0.9f, 0.4f}, 0.1f, {0.20f, 0.10f, 0.05f}, false, false, 2, {1.0f, 0.6f, 0.1f}, 108},
    {{0.25f, 0.35f, 0.60f}, {0.95f, 0.70f, 0.55f}, {1.0f, 0.95f, 0.8f}, 60, 150, 26, {0.20f, 0.18f, 0.25f},
     {1.0f, 1.0f, 0.8f}, 0.05f, {0.30f, 0.35f, 0.45f}, true, false, 0, {0, 0, 0}, 109},
    {{0.35f, 0.55f, 0.85f}, {1.00f, 0.80f, 0.50f}, {1.0f, 1.0f, 0.85f}, 128, 140, 30, {0.18f, 0.15f, 0.22f},
     {1.0f, 1.0f, 0.9f}, 0.05f, {0.35f, 0.30f, 0.30f}, false, false, 2, {0, 0, 0}, 110},
};

// The glyphs of text1.tga beyond the HUD set's.
const std::array<std::string_view, 7>* extraLetter(char c) {
    // Seven rows of five characters, with # for ink, the shape textAtlas reads. The tables are
    // static so that the returned pointers stay valid after the call.
    static const std::array<std::string_view, 7> colon = {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "};
    static const std::array<std::string_view, 7> comma = {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "};
    static const std::array<std::string_view, 7> semicolon = {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ",
                                                              " #   "};
    static const std::array<std::string_view, 7> apostrophe = {"  ## ", "  #  ", " #   ", "     ", "     ", "     ",
                                                               "     "};
    static const std::array<std::string_view, 7> bang = {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "};
    switch (c) {
    case ':':
        return &colon;
    case ',':
        return &comma;
    case ';':
        return &semicolon;
    case '\'':
        return &apostrophe;
    case '!':
        return &bang;
    default:
        return hudLetter(c);
    }
}

// text1.tga: 43 glyphs in 14 x 17 cells from (0, 0), each letter drawn at twice its size with a
// light top, a shaded foot and a dark outline, so it reads over pictures and tinted.
Image textAtlas() {
    constexpr std::string_view glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.:,;'?!0123456789";
    Image atlas(128, 128, 4);
    int cx = 0;
    int cy = 0;
    for (const char c : glyphs) {
        const auto* letter = extraLetter(c);
        // Maps the doubled 10 x 14 letter back to its 5 x 7 pattern. Positions outside count as
        // empty, so the outline test can ask about neighbours past the edge, and a null letter
        // leaves its cell blank.
        const auto ink = [&](int x, int y) {
            return letter != nullptr && x >= 0 && x < 10 && y >= 0 && y < 14 &&
                   (*letter)[size_t(y / 2)][size_t(x / 2)] == '#';
        };
        for (int y = -1; y < 15; ++y) {
            for (int x = -1; x < 11; ++x) {
                // The offset of 2 puts the letter's outline, which starts at -1, one texel inside
                // the cell. It ends at column 12 of 14 and row 16 of 17, so neighbouring cells
                // don't touch.
                uint8_t* p = atlas.at(std::clamp(cx + 2 + x, 0, 127), std::clamp(cy + 2 + y, 0, 127));
                if (ink(x, y)) {
                    // From 255 in the top row down to 255 - 6 * 13 = 177 in the bottom one.
                    const auto shade = uint8_t(255 - 6 * y);
                    p[0] = p[1] = p[2] = shade;
                    p[3] = 255;
                } else if (ink(x - 1, y) || ink(x + 1, y) || ink(x, y - 1) || ink(x, y + 1) || ink(x - 1, y - 1)) {
                    p[0] = p[1] = p[2] = 0;
                    p[3] = 220;
                }
            }
        }
        cx += 14;
        // Nine cells fit in a row, the last at x = 112. The tenth glyph, J, therefore starts at
        // (0, 17), and the 43 glyphs take five rows, 85 texels high.
        if (cx + 14 > 128) {
            cx = 0;
            cy += 17;
        }
    }
    return atlas;
}

// Letters of the HUD set drawn big, in a colour, over a one-texel shadow.
void paintWord(Image& image, std::string_view word, int x, int y, int size, Rgb c) {
    const uint8_t shadow[4] = {0, 0, 0, 255};
    const uint8_t ink[4] = {byte(c.r), byte(c.g), byte(c.b), 255};
    // The shadow goes first, 2 pixels right and down, so the coloured letters lie on top of it.
    drawPackText(image, x + 2, y + 2, word, size, shadow);
    drawPackText(image, x, y, word, size, ink);
}

// The maker's logo: a ring with a bold Z across it over black, the name below.
Image logoPicture() {
    Image image(256, 256, 3);
    const float cx = 128, cy = 100;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float d = std::hypot(float(x) - cx, float(y) - cy);
            if (d > 62 && d < 78) {
                // The ring spans about rows 22 to 178 around the centre at 100, so t runs from
                // yellow at its top to red at its foot.
                const float t = (float(y) - 22.0f) / 156.0f;
                put(image, x, y, mix({1.0f, 0.75f, 0.1f}, {0.9f, 0.2f, 0.05f}, t));
            } else if (d <= 62) {
                put(image, x, y, mix({0.15f, 0.05f, 0.2f}, {0.02f, 0.0f, 0.05f}, d / 62.0f));
            }
        }
    }
    const Rgb z{0.95f, 0.95f, 1.0f};
    fillRect(image, 92, 64, 164, 78, z);
    fillRect(image, 92, 122, 164, 136, z);
    for (int y = 78; y < 122; ++y) {
        // The diagonal falls from the top bar's right end to the bottom bar's left: 72 pixels
        // sideways over 44 rows. x is 164 in row 78 and 164 - 43 * 72 / 44 = 94 in row 121.
        const int x = 164 - (y - 78) * 72 / 44;
        fillRect(image, x - 12, y, x + 2, y + 1, z);
    }
    paintWord(image, "ZELKO", 68, 190, 4, {1.0f, 0.75f, 0.1f});
    paintWord(image, "GAMES", 98, 225, 2, {0.9f, 0.9f, 0.95f});
    return image;
}

// One frame of the map's water: blue with moving crests.
Image waterFrame(int frame) {
    Image image(64, 64, 4);
    // Thirteen frames make one full turn, so a frame 13 would equal frame 0 and the sequence loops
    // without a jump.
    const float phase = 2.0f * pi * float(frame) / 13.0f;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float u = 2.0f * pi * float(x) / 64.0f;
            const float v = 2.0f * pi * float(y) / 64.0f;
            // The factors on u, v and phase are whole numbers, so the pattern meets itself at the
            // tile's edges and after the last frame. A fractional factor would show a seam or a
            // jump.
            const float wave = std::sin(u * 2 + v + phase) + 0.6f * std::sin(u - v * 3 + 2 * phase);
            // Foam starts where the wave passes 0.9: a wave of 1.3 gives (1.3 - 0.9) * 1.5 = 0.6.
            const float crest = std::clamp((wave - 0.9f) * 1.5f, 0.0f, 1.0f);
            put(image, x, y, mix({0.05f, 0.25f + 0.05f * wave, 0.55f + 0.05f * wave}, {0.8f, 0.95f, 1.0f}, crest));
        }
    }
    return image;
}

// A facade of the map's houses: rows of windows on plaster.
Image facade() {
    Image image(64, 64, 3);
    fillRect(image, 0, 0, 64, 64, {0.82f, 0.76f, 0.66f});
    Random random;
    // A fixed seed keeps the same windows lit on each run.
    random.state = 77;
    for (int y = 4; y < 60; y += 10) {
        for (int x = 4; x < 60; x += 10) {
            const bool lit = random.unit() < 0.35f;
            fillRect(image, x, y, x + 6, y + 7, lit ? Rgb{1.0f, 0.85f, 0.45f} : Rgb{0.25f, 0.3f, 0.4f});
        }
    }
    fillRect(image, 0, 0, 64, 2, {0.4f, 0.3f, 0.25f});
    return image;
}

// The map's ground: a pale block grid.
Image ground() {
    Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Lines two texels wide every 32. As 64 is a multiple of 32, the grid carries on
            // across repeated tiles.
            const bool line = x % 32 < 2 || y % 32 < 2;
            put(image, x, y, line ? Rgb{0.55f, 0.6f, 0.55f} : Rgb{0.35f, 0.45f, 0.35f});
        }
    }
    return image;
}

// Asphalt for the map's roads and paving stones for its pavements: speckled greys.
Image speckled(Rgb base, float spread, int tile, uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Drawn for joints too, so the grain elsewhere doesn't depend on tile.
            const float grain = (random.unit() - 0.5f) * spread;
            // tile 0 means no joints, and testing it first avoids a remainder by zero.
            const bool joint = tile > 0 && (x % tile == 0 || y % tile == 0);
            const float level = joint ? -0.12f : grain;
            put(image, x, y, {base.r + level, base.g + level, base.b + level});
        }
    }
    return image;
}

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

void writeFrontendPictures(const Pack& pack) {
    // Captures pack by reference and is used only within this call.
    const auto original = [&](const std::string& name) { return pack.asset("textures/original/" + name); };
    json entries = json::object();
    // The entry's key and its png value are both the file name, extension included.
    const auto add = [&](const std::string& name) { entries[name] = json{{"png", name}}; };

    writeTga(original("text1.tga"), textAtlas());
    add("text1.tga");
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "inter" + twoDigits(n) + ".bmp";
        // Names count from 1 and the table from 0, so inter01.bmp is scenes[0].
        writeBmp(original(name), paintScene(scenes[n - 1]));
        add(name);
    }
    writeBmp(original("zelkologo.bmp"), logoPicture());
    add("zelkologo.bmp");
    for (int n = 1; n <= 13; ++n) {
        const std::string name = "water" + twoDigits(n) + ".tga";
        writeTga(original(name), waterFrame(n - 1));
        add(name);
    }
    writeTga(original("map_facade.tga"), facade());
    add("map_facade.tga");
    writeTga(original("map_ground.tga"), ground());
    add("map_ground.tga");
    writeTga(original("map_road.tga"), speckled({0.3f, 0.3f, 0.33f}, 0.12f, 0, 31));
    add("map_road.tga");
    writeTga(original("map_pavement.tga"), speckled({0.62f, 0.6f, 0.56f}, 0.06f, 8, 32));
    add("map_pavement.tga");
    // Comes last, once entries holds the names of all the pictures written above.
    addTextureEntries(pack, entries);
}

}  // namespace content
