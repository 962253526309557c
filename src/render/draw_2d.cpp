/*
 * Builds textured quads in the coordinates of a 640 x 480 screen and appends them to the world's
 * quad list. The free functions fill a quad the caller supplies, while the RenderWorld methods
 * push theirs in drawing order. Text goes through Font::draw, which appends an unknown number of
 * quads, so callers note the list's size beforehand and adjust whatever came after it.
 */
#include "render/draw_2d.h"

#include "render/font.h"
#include "render/render_world.h"

#include <algorithm>
#include <cmath>

namespace vexa::render {
namespace {

// The cast truncates: 0.5 gives 127.5 and so 127.
uint32_t channelByte(float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// Tags the quads appended since first with a kind.
void markKind(std::vector<Quad2D>& quads, size_t first, uint8_t kind) {
    for (size_t i = first; i < quads.size(); ++i) {
        quads[i].kind = kind;
    }
}

// The loading bar's strips in the font atlas (texture coordinates) and its place on screen.
constexpr float kBarLeft = 200.0f;
constexpr float kBarWidth = 240.0f;
constexpr float kBarTop = 400.0f;
constexpr float kBarBottom = 412.0f;
constexpr float kBarFilledU = 130.0f / 256.0f;   // u of the filled strip at progress 1
constexpr float kLabelBottom = 376.0f;

// Nine-slice panel: screen offsets of the borders, and the skin's source columns and rows.
constexpr float kPanelBorder = 12.0f;
// The columns are 24, 16 and 24 texels wide out of 256, and the rows have the same heights out of
// 128. A 24 texel border is drawn 12 units wide, at half size.
constexpr float kSkinColumns[4] = {192.0f / 256.0f, 216.0f / 256.0f, 232.0f / 256.0f, 1.0f};
constexpr float kSkinRows[4] = {0.0f, 24.0f / 128.0f, 40.0f / 128.0f, 64.0f / 128.0f};
constexpr float kPanelShade = 0.58f;

}  // namespace

uint32_t packColor(float r, float g, float b, float a) {
    // packColor(1, 0.5, 0, 1) gives 0xFFFF7F00.
    return channelByte(a) << 24 | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

void makeQuad(Quad2D& quad, gl::Texture* texture, Point2 a, Point2 b, Point2 uvA, Point2 uvB, uint32_t colour,
              uint8_t blend) {
    // The reset clears whatever a reused quad held. Points and texture coordinates then go round
    // in the same order: top-left, bottom-left, bottom-right, top-right when a is the upper left
    // corner.
    quad = Quad2D{};
    quad.texture = texture;
    quad.points[0] = {a.x, a.y};
    quad.points[1] = {a.x, b.y};
    quad.points[2] = {b.x, b.y};
    quad.points[3] = {b.x, a.y};
    quad.uvs[0] = {uvA.x, uvA.y};
    quad.uvs[1] = {uvA.x, uvB.y};
    quad.uvs[2] = {uvB.x, uvB.y};
    quad.uvs[3] = {uvB.x, uvA.y};
    std::fill(std::begin(quad.colours), std::end(quad.colours), colour);
    quad.blend = blend;
}

void screenQuad(Quad2D& quad, gl::Texture* texture, uint32_t colour) {
    makeQuad(quad, texture, {0.0f, 0.0f}, {640.0f, 480.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, 0);
}

constexpr float kSquareLeft = 80.0f;
constexpr float kSquareRight = 560.0f;

void squareQuad(Quad2D& quad, gl::Texture* texture, uint32_t colour) {
    makeQuad(quad, texture, {kSquareLeft, 0.0f}, {kSquareRight, 480.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, 0);
}

// For x = 100 the width is 560 - 20 - 100 = 440, so the line ends at 540, 20 short of the right
// edge. Beyond x = 320 the result is negative.
float squareTextWidth(float x) { return kSquareRight - (x - kSquareLeft) - x; }

bool blinkOn(float seconds) {
    const float t = std::max(seconds, 0.0f);
    // Only the fraction of the second counts: 2.3 is shown, 2.7 is not.
    return t - std::floor(t) < 0.55f;
}

void RenderWorld::addQuad(gl::Texture* texture, float xa, float ya, float xb, float yb, float ua, float va, float ub,
                          float vb) {
    Quad2D quad;
    makeQuad(quad, texture, {xa, ya}, {xb, yb}, {ua, va}, {ub, vb}, 0xFFFFFFFF, 2);
    quads.push_back(quad);
}

void RenderWorld::drawText(const Font& font, std::string_view text, float x, float y, float spacing, uint32_t colour,
                           int blendType, int maxChars, bool nearest) {
    // A negative maxChars means the whole text and 0 draws nothing. The limit counts bytes, spaces
    // and line breaks included.
    if (maxChars >= 0 && size_t(maxChars) < text.size()) {
        text = text.substr(0, size_t(maxChars));
    }
    const size_t first = quads.size();
    font.draw(*this, text, x, y, spacing, colour, blendType, 1.0f, 1.0f);
    if (nearest) {
        for (size_t i = first; i < quads.size(); ++i) {
            quads[i].nearest = 1;
        }
    }
}

void RenderWorld::drawTextCentred(const Font& font, std::string_view text, float y) {
    const size_t first = quads.size();
    // The width is measured with the same spacing as the drawing, or the text would sit off
    // centre: a width of 100 starts at 270.
    font.draw(*this, text, 320.0f - font.textWidth(text, 1.0f) / 2.0f, y, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    markKind(quads, first, 4);
}

void RenderWorld::drawLoadingBar(gl::Texture* bar, const Font* font, float progress, std::string_view label,
                                 float alpha) {
    if (!bar) {
        return;
    }
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // At progress 0.25 the split is at 200 + 240 * 0.25 = 260: the filled strip covers 200 to 260
    // and the other one 260 to 440. Both strips use the same u at the split, so the picture moves
    // along with the bar's edge.
    const float split = kBarLeft + kBarWidth * p;
    addQuad(bar, kBarLeft, kBarTop, split, kBarBottom, 0.002f, 0.002f, p * kBarFilledU, 0.04883f);
    addQuad(bar, split, kBarTop, kBarLeft + kBarWidth, kBarBottom, p * kBarFilledU, 0.04492f, 0.5156f, 0.0917f);
    if (!font) {
        return;
    }
    // Rounded, not truncated as in packColor: 0.5 gives 128. Only the label fades; the bar's quads
    // ignore alpha.
    const auto labelAlpha = uint32_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    const size_t first = quads.size();
    font->draw(*this, label, 320.0f - font->textWidth(label, 1.0f) / 2.0f, kLabelBottom, 1.0f,
               labelAlpha << 24 | 0x00FFFFFF, 0, 1.0f, 1.0f);
    markKind(quads, first, 3);
}

void RenderWorld::drawPanel(gl::Texture* skin, float xa, float ya, float xb, float yb, float alpha) {
    if (!skin) {
        return;
    }
    const float a = std::clamp(std::clamp(alpha, 0.0f, 1.0f) * kPanelShade, 0.0f, 1.0f);
    // Black with only the alpha set: a full alpha of 1 becomes 0.58 and then 147.
    const uint32_t colour = uint32_t(a * 255.0f) << 24;
    // The panel needs to be at least 24 units wide and high, or the inner edges cross.
    const float columns[4] = {xa, xa + kPanelBorder, xb - kPanelBorder, xb};
    const float rows[4] = {ya, ya + kPanelBorder, yb - kPanelBorder, yb};
    // Corners keep their 12 x 12 size, edges stretch along one direction and the middle stretches
    // along both.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Quad2D quad;
            makeQuad(quad, skin, {columns[column], rows[row]}, {columns[column + 1], rows[row + 1]},
                     {kSkinColumns[column], kSkinRows[row]}, {kSkinColumns[column + 1], kSkinRows[row + 1]}, colour, 2);
            quads.push_back(quad);
        }
    }
}

}  // namespace vexa::render
