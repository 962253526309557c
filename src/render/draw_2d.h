// 2D drawing helpers: colour packing, quads of the 640 x 480 virtual screen and the blink rule.
// The RenderWorld's text, loading-bar and panel operations are built on these (draw_2d.cpp).
#pragma once

#include "render/render_records.h"

#include <cstdint>

namespace vexa::render {

// Each channel clamped to 0..1, times 255, truncated, packed as 0xAARRGGBB.
uint32_t packColor(float r, float g, float b, float a);

// An axis-aligned quad from (xa, ya) to (xb, yb) with texture coordinates (ua, va) to (ub, vb);
// every flag 0, anchor 0.5.
void makeQuad(Quad2D& quad, gl::Texture* texture, Point2 a, Point2 b, Point2 uvA, Point2 uvB, uint32_t colour,
              uint8_t blend);
// The whole virtual screen, opaque blend.
void screenQuad(Quad2D& quad, gl::Texture* texture, uint32_t colour);
// The centred 480 x 480 square, opaque blend.
void squareQuad(Quad2D& quad, gl::Texture* texture, uint32_t colour);
// The width a line of text starting at x may take inside that square, as far from its right edge
// as x is from its left.
float squareTextWidth(float x);

// A blinking item is shown for the first 55 % of every second; negative times count as 0.
bool blinkOn(float seconds);

}  // namespace vexa::render
