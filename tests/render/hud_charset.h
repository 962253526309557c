// The glyphs of the HUD font, as the font and text tests load its atlas.
#pragma once

namespace vexa::render {

inline constexpr const char* kHudCharset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-";

}  // namespace vexa::render
