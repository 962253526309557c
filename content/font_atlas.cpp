// The glyph atlas panels1.tga: the HUD and loading font (8 x 12 cells from (1, 25), drawn from
// our own 5 x 7 bitmap letters) and the loading bar's two strips along its top.
#include "pack.h"

#include <array>
#include <string_view>

namespace content {
namespace {

constexpr int atlasSize = 256;
constexpr int cellWidth = 8;
constexpr int cellHeight = 12;
constexpr int firstCellX = 1;
constexpr int firstCellY = 25;
constexpr std::string_view charset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-";

// One 5 x 7 letter per character of the set, in the same order; '#' is ink.
constexpr std::array<std::array<std::string_view, 7>, 42> letters = {{
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},  // 0
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // 1
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},  // 2
    {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "},  // 3
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},  // 4
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},  // 5
    {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "},  // 6
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},  // 7
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},  // 8
    {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "},  // 9
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
    {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "},  // B
    {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "},  // C
    {"###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "},  // D
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},  // E
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "},  // F
    {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"},  // G
    {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // H
    {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // I
    {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "},  // J
    {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"},  // K
    {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"},  // L
    {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"},  // M
    {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"},  // N
    {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // O
    {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "},  // P
    {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"},  // Q
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "},  // S
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // T
    {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // U
    {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "},  // V
    {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "},  // W
    {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"},  // X
    {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "},  // Y
    {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"},  // Z
    {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "},  // *
    {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "},  // ?
    {"     ", "     ", "     ", "     ", "     ", "     ", "#####"},  // _
    {" ### ", "#   #", "# ###", "# # #", "# ## ", "#    ", " ####"},  // @
    {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "},  // .
    {"     ", "     ", "     ", "#####", "     ", "     ", "     "},  // -
}};

void setPixel(Image& atlas, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = atlas.at(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

bool inkAt(const std::array<std::string_view, 7>& letter, int x, int y) {
    return x >= 0 && x < 5 && y >= 0 && y < 7 && letter[size_t(y)][size_t(x)] == '#';
}

// A letter in white with a black shadow one texel down and right, so it reads on any backdrop.
// The letter stands on the cell's bottom with one free row under it.
void drawLetter(Image& atlas, const std::array<std::string_view, 7>& letter, int cellX, int cellY) {
    const int left = cellX + 1;
    const int top = cellY + cellHeight - 9;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 6; ++x) {
            if (inkAt(letter, x, y)) {
                setPixel(atlas, left + x, top + y, 255, 255, 255, 255);
            } else if (inkAt(letter, x - 1, y - 1)) {
                setPixel(atlas, left + x, top + y, 0, 0, 0, 255);
            }
        }
    }
}

// The loading bar's strips: the filled strip in rows 0 to 11 (u up to 130 texels), the empty
// strip in rows 12 to 23 (u up to 132 texels), each a framed bar.
void drawBarStrip(Image& atlas, int top, int width, bool filled) {
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = y == 0 || y == 11 || x == 0 || x == width - 1;
            if (edge) {
                setPixel(atlas, x, top + y, 20, 20, 28, 255);
            } else if (filled) {
                const auto shade = uint8_t(150 + 9 * (y < 6 ? 6 - y : y - 5));
                setPixel(atlas, x, top + y, 255, shade, 40, 255);
            } else {
                setPixel(atlas, x, top + y, 60, 60, 72, 200);
            }
        }
    }
}

}  // namespace

void drawPackText(Image& image, int x, int y, std::string_view text, int scale, const uint8_t (&rgba)[4]) {
    for (const char c : text) {
        const size_t j = charset.find(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        if (j != std::string_view::npos) {
            for (int ly = 0; ly < 7 * scale; ++ly) {
                for (int lx = 0; lx < 5 * scale; ++lx) {
                    const int px = x + lx;
                    const int py = y + ly;
                    if (inkAt(letters[j], lx / scale, ly / scale) && px >= 0 && py >= 0 && px < image.width &&
                        py < image.height) {
                        uint8_t* p = image.at(px, py);
                        for (int ch = 0; ch < image.channels && ch < 4; ++ch) p[ch] = rgba[ch];
                    }
                }
            }
        }
        x += 6 * scale;
    }
}

const std::array<std::string_view, 7>* hudLetter(char c) {
    const size_t at = charset.find(c);
    return at == std::string_view::npos ? nullptr : &letters[at];
}

Image fontAtlasPicture() {
    Image atlas(atlasSize, atlasSize, 4);
    drawBarStrip(atlas, 0, 131, true);
    drawBarStrip(atlas, 12, 133, false);
    int cx = firstCellX;
    int cy = firstCellY;
    for (size_t j = 0; j < charset.size(); ++j) {
        drawLetter(atlas, letters[j], cx, cy);
        cx += cellWidth;
        if (cx + cellWidth > atlasSize) {
            cx = firstCellX;
            cy += cellHeight;
        }
    }
    return atlas;
}

void writeFontAtlas(const Pack& pack) { writeTga(pack.asset("textures/original/panels1.tga"), fontAtlasPicture()); }

}  // namespace content
