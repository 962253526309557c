/*
 * Reads letter advances from JSON files into a registry keyed by atlas name, and lays out text as
 * quads cut from an atlas. Metrics have to be loaded before Font::init, which looks them up once
 * and keeps the pointer; without an entry the font stays monospaced. Measuring and drawing go
 * through the same shown and step, so a width from textWidth fits what draw puts on screen, and
 * wrapped breaks lines by that same width.
 */
#include "render/font.h"

#include "core/base/log.h"
#include "gl/texture.h"
#include "render/render_world.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace vexa::render {
namespace {

using nlohmann::json;

// The process-wide registry: made on first use, kept until exit. Entries are replaced in place,
// so fonts keep valid pointers to them.
std::map<std::string, FontMetrics, std::less<>>& registry() {
    // Map nodes do not move when others are added, which keeps handed-out pointers valid. The
    // transparent comparison lets a string_view be looked up without building a string.
    static std::map<std::string, FontMetrics, std::less<>> entries;
    return entries;
}

bool isLower(uint8_t byte) { return byte >= 'a' && byte <= 'z'; }

}  // namespace

std::string fontMetricsKey(std::string_view atlasName) {
    const size_t slash = atlasName.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? atlasName : atlasName.substr(slash + 1);
    // The directory is cut off first, so a dot in a folder name does not count:
    // "v1.2/Big.small.tga" gives "big". A name without a dot is kept whole.
    file = file.substr(0, file.find('.'));
    std::string key(file);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return key;
}

bool loadFontMetrics(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    try {
        const json doc = json::parse(in);
        FontMetrics metrics;
        // These three may be missing and then count as 0, while "advance" and "atlas" are
        // required: at() throws without them, and the catch below turns that into a warning.
        metrics.pad = doc.value("pad", 0.0f);
        metrics.tracking = doc.value("tracking", 0.0f);
        metrics.nominalSpace = doc.value("nominalSpace", 0.0f);
        const json& advances = doc.at("advance");
        if (!advances.is_object()) {
            throw std::runtime_error("\"advance\" is not an object");
        }
        float sum = 0.0f;
        int letters = 0;
        for (const auto& [key, value] : advances.items()) {
            // Advances are stored per byte, so longer keys, such as a letter of several UTF-8
            // bytes, are skipped.
            if (key.size() != 1) {
                continue;
            }
            const float advance = value.get<float>();
            metrics.advance[uint8_t(key[0])] = advance;
            // The space is left out of the average: advances of 6 and 8 with a space of 3 give a
            // fallback of 7.
            if (key[0] != ' ') {
                sum += advance;
                ++letters;
            }
        }
        metrics.fallback = doc.value("fallback", letters > 0 ? sum / float(letters) : 0.0f);
        const std::string atlas = doc.at("atlas").get<std::string>();
        // Stored only once everything was read, so a malformed file leaves an earlier entry as it
        // was.
        registry()[fontMetricsKey(atlas)] = metrics;
        logInfo("font: {} in proportion ({} letters, {})", atlas, letters, path.string());
        return true;
    } catch (const std::exception& e) {
        logWarn("font: {}: {}", path.string(), e.what());
        return false;
    }
}

void loadFontMetricsFiles(const std::vector<std::filesystem::path>& paths) {
    for (const std::filesystem::path& path : paths) {
        // A file that fails does not stop the ones after it.
        if (!loadFontMetrics(path)) {
            logWarn("font: {} not read: those letters stay monospaced", path.string());
        }
    }
}

const FontMetrics* findFontMetrics(std::string_view key) {
    const auto& entries = registry();
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
}

Font::Font() = default;

void Font::init(gl::Texture* atlasTexture, std::string_view charset, float glyphScale, float heightScale, float x0,
                float y0, float cellWidth, float cellHeight, float atlasWidth, float atlasHeight) {
    atlas = atlasTexture;
    // Without an atlas the metrics pointer keeps its former value.
    if (atlas) {
        metrics = findFontMetrics(fontMetricsKey(atlas->name));
    }
    scale = glyphScale;
    // The glyph array holds 256 cells; characters beyond that are dropped.
    glyphCount = int32_t(std::min<size_t>(charset.size(), 256));
    advance = scale * cellWidth;
    lineHeight = heightScale * cellHeight;
    std::fill(std::begin(glyphIndex), std::end(glyphIndex), 0);
    std::fill(std::begin(hasGlyph), std::end(hasGlyph), uint8_t(0));

    float cx = x0;
    float cy = y0;
    for (int32_t j = 0; j < glyphCount; ++j) {
        Glyph& glyph = glyphs[j];
        // The pen is at the cell's bottom left and y grows downwards, so the upper corners have a
        // negative y.
        const float corners[4][2] = {{0.0f, -lineHeight}, {0.0f, 0.0f}, {advance, 0.0f}, {advance, -lineHeight}};
        std::copy(&corners[0][0], &corners[0][0] + 8, &glyph.points[0][0]);
        // The half-texel inset is on the left and on both rows only, as the fonts were made for it.
        const float uLeft = (cx + 0.5f) / atlasWidth;
        const float uRight = (cx + cellWidth) / atlasWidth;
        const float vTop = (cy + 0.5f) / atlasHeight;
        const float vBottom = (cy + cellHeight - 0.5f) / atlasHeight;
        const float uvs[4][2] = {{uLeft, vTop}, {uLeft, vBottom}, {uRight, vBottom}, {uRight, vTop}};
        std::copy(&uvs[0][0], &uvs[0][0] + 8, &glyph.uvs[0][0]);
        cx += cellWidth;
        // Starts a new row when the next cell would not fit whole: with x0 at 0, an atlas 256 wide
        // and cells of 16, that is after 16 cells.
        if (cx + cellWidth > atlasWidth) {
            cx = x0;
            cy += cellHeight;
        }
    }
    for (int32_t j = 0; j < glyphCount; ++j) {
        const uint8_t byte = uint8_t(charset[size_t(j)]);
        // A byte that occurs twice in the character set gets its last cell.
        glyphIndex[byte] = j;
        hasGlyph[byte] = 1;
    }
}

uint8_t Font::shown(char c) const {
    const auto byte = uint8_t(c);
    if (isLower(byte) && !hasGlyph[byte]) {
        return uint8_t(byte - 'a' + 'A');
    }
    return byte;
}

// Needs metrics, so callers check for them first.
float Font::step(uint8_t byte, float spacing) const {
    const float own = metrics->advance[byte];
    // Only the advance and the tracking are scaled: an advance of 10, tracking 1, scale 2, spacing
    // 3 and nominalSpace 4 give 11 * 2 + 3 - 4 = 21.
    return ((own > 0.0f ? own : metrics->fallback) + metrics->tracking) * scale + spacing - metrics->nominalSpace;
}

float Font::textWidth(std::string_view text, float spacing) const {
    if (!metrics) {
        return (spacing + advance) * float(text.size());
    }
    float widest = 0.0f;
    float line = 0.0f;
    for (const char c : text) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            continue;
        }
        line += step(shown(c), spacing);
    }
    // The last line has no break after it, so it is compared here.
    return std::max(widest, line);
}

std::string Font::wrapped(std::string_view text, float spacing, float width) const {
    std::string out(text);
    size_t lineStart = 0;
    size_t lastSpace = std::string::npos;
    // Runs one past the end so that the last word is tested too. With letters and spaces 10 wide
    // and a width of 50, "aaa bb cc" is 60 wide after "bb" and breaks at the first space; "bb cc"
    // is exactly 50 and stays together. A single word wider than the limit is not split.
    for (size_t i = 0; i <= out.size(); ++i) {
        if (i < out.size() && out[i] == '\n') {
            lineStart = i + 1;
            lastSpace = std::string::npos;
            continue;
        }
        if (i < out.size() && out[i] != ' ') {
            continue;
        }
        // A word ends at i: when the line up to here is too wide, it breaks at the space before.
        if (lastSpace != std::string::npos && textWidth(std::string_view(out).substr(lineStart, i - lineStart), spacing) > width) {
            // One byte replaces another, so the positions i and lastSpace stay correct.
            out[lastSpace] = '\n';
            lineStart = lastSpace + 1;
        }
        lastSpace = i;
    }
    return out;
}

void Font::draw(RenderWorld& world, std::string_view text, float x, float y, float spacing, uint32_t colour,
                int blendType, float scaleX, float scaleY) const {
    float pen = x;
    float lineBottom = y;
    int count = 0;
    for (const char c : text) {
        const uint8_t byte = shown(c);
        if (byte == '\n') {
            count = 0;
            // Lines are 1.2 line heights apart, and the pen and the count both start over.
            lineBottom += lineHeight * 1.2f;
            pen = x;
            continue;
        }
        // A space adds no quad but still moves the pen and the count below.
        if (byte != ' ') {
            // A byte outside the character set has index 0 and so draws the first glyph.
            const Glyph& glyph = glyphs[glyphIndex[byte]];
            // The monospaced position is worked out from the count each time, so rounding errors
            // do not add up along the line.
            const float left = metrics ? pen - scale * metrics->pad : (spacing + advance) * float(count) + x;
            Quad2D quad;
            quad.texture = atlas;
            for (int k = 0; k < 4; ++k) {
                // The scales apply to the finished position, x and y included: text at x = 100
                // with scaleX 2 starts at 200.
                quad.points[k] = {(left + glyph.points[k][0]) * scaleX, (lineBottom + glyph.points[k][1]) * scaleY};
                quad.uvs[k] = {glyph.uvs[k][0], glyph.uvs[k][1]};
                quad.colours[k] = colour;
            }
            quad.textFlag = 1;
            quad.kind = 0;
            quad.anchor = 0.5f;
            // Types 1 and 2 share a blend mode and differ in the alpha test; an unknown type
            // blends like 0 but does not switch the test on.
            switch (blendType) {
            case 0: quad.blend = 2; quad.alphaTest = 1; break;
            case 1: quad.blend = 0; quad.alphaTest = 1; break;
            case 2: quad.blend = 0; break;
            case 3: quad.blend = 3; break;
            default: quad.blend = 2; break;
            }
            world.quads.push_back(quad);
        }
        ++count;
        if (metrics) {
            pen += step(byte, spacing);
        }
    }
}

}  // namespace vexa::render
