#include "render/fx/gfx_library.h"

#include "models/model_material.h"
#include "gl/texture_cache.h"

#include <string>

namespace vexa::fx {
namespace {

using nlohmann::json;

struct GfxType {
    const char* key;  // the dots belong to the key
    float duration;   // seconds
};

const GfxType kGfxTypeTable[kGfxTypes] = {
    {"general.Gfx1Frame", 0.28f}, {"general.Gfx2Frame", 0.30f}, {"general.Gfx3Frame", 0.30f},
    {"general.Gfx4Frame", 0.30f}, {"general.Gfx5Frame", 0.30f}, {"general.Gfx6Frame", 0.35f},
    {"general.Gfx7Frame", 1.0f},  {"general.Gfx8Frame", 0.28f}, {"stage.Gfx1Frame", 0.8f},
    {"stage.Gfx2Frame", 0.8f},
};

const json& nullJson() {
    static const json null;
    return null;
}

// An object's member, null when it has none; any other kind fails with the library's own
// "cannot use operator[] with a string argument with ..." error.
const json& member(const json& object, const char* key) {
    if (!object.is_object()) {
        return object[key];
    }
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

// An array's element, null past its end (then rejected like a value of the wrong kind); any
// other kind fails with "cannot use operator[] with a numeric argument with ...".
const json& element(const json& array, size_t i) {
    if (!array.is_array()) {
        return array[i];
    }
    return i < array.size() ? array[i] : nullJson();
}

// A number, a boolean counting as 0 or 1; anything else fails with "type must be number".
float number(const json& value) { return value.get<float>(); }

Vec3 point(const json& value) {
    return Vec3(number(element(value, 0)), number(element(value, 1)), number(element(value, 2)));
}

void readVertex(render::DrawVertex& vertex, const json& source) {
    const Vec3 p = point(member(source, "pos"));
    const json& uv = member(source, "uv");
    const float u = number(element(uv, 0));
    const float v = number(element(uv, 1));
    // A hexadecimal ARGB string, through the same converter as the model materials' colours.
    const std::string color = member(source, "color").get<std::string>();
    vertex = render::DrawVertex{p.x, p.y, p.z, scene::jsonArgb(json(color), 0xFFFFFFFFu), u, v};
}

SpriteFrame readFrame(const json& source, gl::TextureCache& textures) {
    SpriteFrame frame;
    const json& texture = member(source, "texture");
    frame.texture = texture.is_string() ? textures.get(texture.get_ref<const std::string&>()) : nullptr;
    const json& vertices = member(source, "vertices");
    const size_t given = std::min<size_t>(vertices.size(), 4);
    for (size_t k = 0; k < given; ++k) {
        readVertex(frame.vertices[k], element(vertices, k));
    }
    return frame;
}

}  // namespace

const char* gfxTypeKey(int type) { return type >= 0 && type < kGfxTypes ? kGfxTypeTable[type].key : ""; }

float gfxTypeDuration(int type) { return type >= 0 && type < kGfxTypes ? kGfxTypeTable[type].duration : 0.0f; }

void readGfxLibrary(GfxLibrary& out, const json& gfx, gl::TextureCache& textures) {
    for (int type = 0; type < kGfxTypes; ++type) {
        std::vector<SpriteFrame>& frames = out.effects[type];
        frames.clear();
        if (!gfx.is_object() || !gfx.contains(kGfxTypeTable[type].key)) {
            continue;
        }
        // An array's elements, an object's member values in key order; null has none.
        for (const json& frame : gfx.at(kGfxTypeTable[type].key)) {
            frames.push_back(readFrame(frame, textures));
        }
    }
    out.positions.clear();
    if (!gfx.is_object() || !gfx.contains("positions")) {
        return;
    }
    const json& positions = gfx.at("positions");
    if (!positions.is_object() || !positions.contains("Gfx1Position")) {
        return;
    }
    for (const json& p : positions.at("Gfx1Position")) {
        out.positions.push_back(point(p));
    }
}

void fillEffect(const GfxLibrary& library, SpriteSet* set, int type) {
    if (!set || type < 0 || type >= kGfxTypes) {
        return;
    }
    SpriteSet::clear(set);
    const std::vector<SpriteFrame>& frames = library.effects[type];
    const float d = kGfxTypeTable[type].duration;
    const float n = static_cast<float>(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SpriteSet::addKey(set, static_cast<float>(i) * d / n, frames[i]);
    }
}

}  // namespace vexa::fx
