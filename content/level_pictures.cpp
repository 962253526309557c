// The story stages' pictures: each stage's ground, walls and things in colours and patterns of
// their own (cobbles, house fronts with lit windows, neon tubes, ribbed sheet metal, parking bays,
// water, chequered tiles), added to the texture table.
#include "level_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

namespace {

using nlohmann::json;

// Draws small RGB pictures texel by texel from arithmetic on x and y, and hands each one to add(),
// which writes it as a .tga file and notes it in entries_. The free functions only compute an
// Image; the LevelPictures methods of the same names pair one with a file name. Patterns with
// grain start their own Random from the caller's seed, so a picture doesn't depend on which others
// were drawn before it. The noted entries reach the texture table only when save() is called, so
// that call has to follow the last picture.
uint8_t tone(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

// Shade may go above 1, as the brightest cobbles do, because tone() clamps each channel instead of
// letting it wrap round to a dark value.
void put(Image& image, int x, int y, const Rgb& c, double shade) {
    uint8_t* p = image.at(x, y);
    p[0] = tone(c[0] * shade), p[1] = tone(c[1] * shade), p[2] = tone(c[2] * shade);
}

// Rounded stones in rows, dark joints between them.
Image cobbles(const Rgb& c, uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int row = y / 8;
            // Stones are 10 texels wide and 8 high, and odd rows shift by half a stone so the
            // upright joints don't line up.
            const int sx = (x + (row % 2) * 5) % 10;
            // Distance to the stone's nearest border: 0 on its outermost texels, which become the
            // joint, and at most 3 in the middle rows, where the stone is brightest.
            const double edge = std::min({double(sx), 9.0 - sx, double(y % 8), 7.0 - y % 8});
            const double stone = 0.7 + 0.04 * ((x / 10 + row * 7) % 5);
            put(image, x, y, c, (edge < 1.0 ? 0.45 : stone + 0.25 * std::min(edge, 3.0) / 3.0) + 0.08 * random.unit());
        }
    }
    return image;
}

// A house front: plaster with two rows of windows, some lit, and a base band.
Image facade(const Rgb& wall, const Rgb& lit, uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    const Rgb dark = {30, 32, 40};
    bool on[4] = {};
    // The four windows are decided before any grain is drawn, so the seed alone fixes which are
    // lit.
    for (bool& b : on) {
        b = random.unit() > 0.4f;
    }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int wx = x % 32;
            const int wy = y % 32;
            const bool window = wx >= 9 && wx < 23 && wy >= 6 && wy < 24;
            // Window number from the quarter of the picture: x = 40, y = 10 gives 1 + 2 * 0 = 1,
            // the second window of the first row.
            const int w = (x / 32) + 2 * (y / 32);
            if (window) {
                const bool bar = wx == 16 || wy == 15;
                // Bars take no random number, and neither does the sill below, so changing their
                // shape also shifts the grain of all later texels.
                put(image, x, y, bar ? wall : (on[w] ? lit : dark), bar ? 0.6 : 0.9 + 0.1 * random.unit());
            } else {
                const bool sill = wy == 24 && wx >= 8 && wx < 24;
                put(image, x, y, wall, (sill ? 0.6 : 0.85 + 0.15 * random.unit()) * (y > 58 ? 0.6 : 1.0));
            }
        }
    }
    return image;
}

// A dark sign board with two glowing tubes and a glow around them.
Image neon(const Rgb& tube) {
    Image image(64, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Distance to the tube's wavy centre line, measured straight up or down rather than at
            // right angles to the curve.
            const double d1 = std::abs(y - 10 - 3.0 * std::sin(x * 0.3));
            const double d2 = std::abs(y - 22 - 3.0 * std::cos(x * 0.25));
            const double d = std::min(d1, d2);
            // Full brightness within 1.5 texels, then a halo that starts near 0.42 and fades to
            // nothing at a distance of 5.
            const double glow = d < 1.5 ? 1.0 : std::max(0.0, 0.6 - d * 0.12);
            const bool rim = x < 2 || y < 2 || x > 61 || y > 29;
            uint8_t* p = image.at(x, y);
            if (rim) {
                p[0] = p[1] = p[2] = 90;
            } else {
                p[0] = tone(20 + tube[0] * glow), p[1] = tone(16 + tube[1] * glow), p[2] = tone(26 + tube[2] * glow);
            }
        }
    }
    return image;
}

// Ribbed sheet metal: vertical ribs with a little rust.
Image ribbed(const Rgb& c, uint32_t seed) {
    Image image(32, 64, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 32; ++x) {
            // 0.785 is about a quarter of pi, so a rib repeats every 8 texels and four fit the
            // width of 32, which lets the picture tile sideways.
            put(image, x, y, c, 0.72 + 0.25 * std::cos(x * 0.785) + 0.06 * random.unit());
        }
    }
    return image;
}

// Two colours in squares.
Image checker(const Rgb& a, const Rgb& b, uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Four squares fit each way, an even number, so the pattern carries on across repeats.
            // The square at (0, 0) has sum 0 and takes b.
            const bool odd = ((x / 16) + (y / 16)) % 2 == 1;
            const bool joint = x % 16 == 0 || y % 16 == 0;
            put(image, x, y, odd ? a : b, (joint ? 0.6 : 0.9) + 0.1 * random.unit());
        }
    }
    return image;
}

// Grey concrete with white bay lines across it.
Image bays(uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    const Rgb concrete = {110, 110, 112};
    const Rgb paint = {230, 230, 220};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // One line two texels wide per picture, left out of the first nine rows; when the
            // picture repeats, its width sets the width of a bay.
            const bool line = x < 2 && y > 8;
            put(image, x, y, line ? paint : concrete, 0.85 + 0.15 * random.unit());
        }
    }
    return image;
}

// Dark water with light ripples.
Image water(uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The inner sine bends the ripples from row to row; the result stays between 0 and 1.
            // At (0, 0) it is 0.5, giving red 30 and green 62.
            const double ripple = 0.5 + 0.5 * std::sin(x * 0.4 + std::sin(y * 0.3) * 2.0);
            uint8_t* p = image.at(x, y);
            p[0] = tone(15 + 30 * ripple), p[1] = tone(40 + 45 * ripple), p[2] = tone(70 + 60 * ripple + 10 * random.unit());
        }
    }
    return image;
}

// Yellow and black stripes across the diagonal.
Image hazardStripes() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Bands are 8 texels wide along x and repeat every 16, so the 32-texel picture tiles
            // both ways. (0, 0) is yellow, and (5, 3) with sum 8 is black.
            put(image, x, y, ((x + y) / 8) % 2 == 0 ? Rgb{230, 185, 30} : Rgb{30, 30, 30}, 1.0);
        }
    }
    return image;
}

}  // namespace

void LevelPictures::add(const std::string& name, const Image& image) {
    // The name comes without its extension, which is added here for both file and entry. Reusing a
    // name replaces its entry.
    writeTga(pack_.asset("textures/original/" + name + ".tga"), image);
    entries_[name + ".tga"] = json{{"png", name + ".tga"}};
}

void LevelPictures::plain(const std::string& name, const Rgb& c, int pattern, uint32_t seed) {
    add(name, surface(32, 32, c[0], c[1], c[2], pattern, seed));
}

// The content:: prefix is needed: inside the class, the plain name would find this method and hide
// the free function that draws the picture.
void LevelPictures::cobbles(const std::string& name, const Rgb& c, uint32_t seed) { add(name, content::cobbles(c, seed)); }

void LevelPictures::facade(const std::string& name, const Rgb& wall, const Rgb& lit, uint32_t seed) {
    add(name, content::facade(wall, lit, seed));
}

void LevelPictures::neon(const std::string& name, const Rgb& tube) { add(name, content::neon(tube)); }

void LevelPictures::ribbed(const std::string& name, const Rgb& c, uint32_t seed) { add(name, content::ribbed(c, seed)); }

void LevelPictures::checker(const std::string& name, const Rgb& a, const Rgb& b, uint32_t seed) {
    add(name, content::checker(a, b, seed));
}

void LevelPictures::bays(const std::string& name, uint32_t seed) { add(name, content::bays(seed)); }

void LevelPictures::water(const std::string& name, uint32_t seed) { add(name, content::water(seed)); }

void LevelPictures::hazard(const std::string& name) { add(name, hazardStripes()); }

}  // namespace content
