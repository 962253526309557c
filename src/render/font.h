// Bitmap fonts: glyph cells of a texture atlas named by a character set, monospaced or, when a
// font metrics file for the atlas was read, proportional; text laid out into the world's quads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gl {
class Texture;
}

namespace vexa::render {

struct RenderWorld;
struct Quad2D;

// Advances of one atlas, read from its font metrics file; one entry per atlas in the registry.
struct FontMetrics {
    float pad = 0.0f;            // moves every glyph left by scale x pad
    float tracking = 0.0f;       // added to every advance
    float nominalSpace = 0.0f;   // subtracted from every step after scaling
    float fallback = 0.0f;       // advance of bytes without one
    float advance[256] = {};     // per byte value, in atlas pixels; 0 = none
};

// The registry key of an atlas name: the file name cut before its first dot, lower-cased
// ("fonts/Panels1.TGA" -> "panels1").
std::string fontMetricsKey(std::string_view atlasName);

// Reads one font metrics file into the registry. False without a message when the file cannot
// be opened; false with "font: <path>: <reason>" when it is malformed.
bool loadFontMetrics(const std::filesystem::path& path);

// The start-up's reading of the edition's metrics files, in order; each one not read logs
// "font: <path> not read: those letters stay monospaced".
void loadFontMetricsFiles(const std::vector<std::filesystem::path>& paths);

// The registry entry of a key, or null.
const FontMetrics* findFontMetrics(std::string_view key);

class Font {
public:
    struct Glyph {
        float points[4][2] = {};  // corners relative to the pen: top-left, bottom-left, bottom-right, top-right
        float uvs[4][2] = {};
    };

    Font();

    // Lays the character set's cells out from (x0, y0), left to right and row by row. With an
    // atlas the metrics become the registry's entry for its name (null when there is none).
    void init(gl::Texture* atlas, std::string_view charset, float scale, float heightScale, float x0, float y0,
              float cellWidth, float cellHeight, float atlasWidth, float atlasHeight);
    // Width of the widest line (proportional) or of every byte together (monospaced).
    float textWidth(std::string_view text, float spacing) const;
    // The text with spaces turned into line breaks wherever a line would grow wider than width;
    // as long as the text, so a count of typed characters counts the same in both.
    std::string wrapped(std::string_view text, float spacing, float width) const;
    // Appends one quad per drawn glyph; y is the bottom of the first line.
    void draw(RenderWorld& world, std::string_view text, float x, float y, float spacing, uint32_t colour,
              int blendType, float scaleX, float scaleY) const;

    const FontMetrics* metrics = nullptr;  // null = monospaced
    float scale = 1.0f;                    // horizontal scale of advances and cells
    gl::Texture* atlas = nullptr;          // the glyph texture; not owned
    int32_t glyphIndex[256] = {};          // glyph number per byte value
    uint8_t hasGlyph[256] = {};            // 1 for bytes of the character set
    Glyph glyphs[256];
    int32_t glyphCount = 0;                // min(charset length, 256)
    float advance = 0.0f;                  // monospaced advance: scale x cell width
    float lineHeight = 0.0f;               // heightScale x cell height

private:
    // The byte as it is drawn and measured: a lower-case letter without a glyph becomes its capital.
    uint8_t shown(char byte) const;
    // The proportional pen step of a byte.
    float step(uint8_t byte, float spacing) const;
};

}  // namespace vexa::render
