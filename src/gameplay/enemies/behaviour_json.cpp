/*
 * Turns values of a parsed JSON description into the numbers, texts, vectors and profiles that the
 * enemy's setup uses. The tolerant readers look their key up through member() and give the
 * fallback, or an empty list or object, when it is absent or of the wrong kind. The type and
 * checked readers let the library's error reach the caller instead.
 */
#include "gameplay/enemies/behaviour_json.h"

#include "core/base/number_text.h"

namespace vexa::gameplay {

using nlohmann::json;

namespace {
// The pointer leads into block, so it lasts only as long as block stays alive and unchanged. A
// block that is no object counts as one without the key.
const json* member(const json& block, const char* key) {
    if (!block.is_object()) return nullptr;
    const auto it = block.find(key);
    return it == block.end() ? nullptr : &*it;
}
}  // namespace

float readNumber(const json& block, const char* key, float fallback) {
    const json* v = member(block, key);
    return v && v->is_number() ? v->get<float>() : fallback;
}

float readDegrees(const json& block, const char* key, float fallback) {
    const json* v = member(block, key);
    // Only the value read is converted: 90 becomes 90 * 3.1416 / 180 = 1.5708, while the fallback
    // passes through untouched.
    return v && v->is_number() ? v->get<float>() * 3.1416f / 180.0f : fallback;
}

const json& readChildObject(const json& block, const char* key) {
    // The static object gives the returned reference something lasting to refer to when there is
    // no child.
    static const json empty = json::object();
    const json* v = member(block, key);
    return v && v->is_object() ? *v : empty;
}

bool readBool(const json& block, const char* key, bool fallback) {
    const json* v = member(block, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

int32_t readInt(const json& block, const char* key, int32_t fallback) {
    const json* v = member(block, key);
    // Read as a double because it holds every 32-bit integer exactly, which a float does not above
    // 16777216.
    return v && v->is_number() ? saturatingInt32(v->get<double>()) : fallback;
}

std::string readText(const json& block, const char* key, const std::string& fallback) {
    const json* v = member(block, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

Vec3 readVec3(const json& block, const char* key, const Vec3& fallback) {
    const json* v = member(block, key);
    // All or nothing: a wrong length or a single non-number gives the whole fallback, never a mix
    // of both.
    if (!v || !v->is_array() || v->size() != 3) return fallback;
    for (const json& e : *v) {
        if (!e.is_number()) return fallback;
    }
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

std::vector<std::string> readTextList(const json& block, const char* key) {
    std::vector<std::string> list;
    const json* v = member(block, key);
    if (v && v->is_array()) {
        for (const json& e : *v) {
            // Other kinds are skipped, so the list can be shorter than the array and positions
            // need not match.
            if (e.is_string()) list.push_back(e.get<std::string>());
        }
    }
    return list;
}

int32_t typeNumber(const json& value) {
    // The library refuses to read a boolean as a double, so true and false are handled first.
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    return saturatingInt32(value.get<double>());
}

void readTypeList(const json& block, const char* key, std::vector<int32_t>& list, bool& any) {
    const json* v = member(block, key);
    if (!v) return;
    if (v->is_string()) {
        // Any other text sets the flag to false and leaves the list alone; an array leaves the
        // flag alone.
        any = v->get<std::string>() == "any";
    } else if (v->is_array()) {
        for (const json& e : *v) list.push_back(typeNumber(e));
    }
}

AirborneProfile readAirborneProfile(const json& value) {
    AirborneProfile p;
    if (!value.is_object()) return p;
    p.present = true;
    p.vy0 = readNumber(value, "vy0", 0.0f);
    p.groundEps = readNumber(value, "groundEps", 0.25f);
    p.timeScale = readNumber(value, "timeScale", 1.0f);
    // Each key falls back on one read before it, so the order matters. With only freezeKey "a"
    // given, all four are "a"; adding fallKey "b" makes gravityKey "b" too, while dustKey stays
    // "a".
    p.freezeKey = readText(value, "freezeKey", "endHit");
    p.fallKey = readText(value, "fallKey", p.freezeKey);
    p.gravityKey = readText(value, "gravityKey", p.fallKey);
    p.landingDust = readTextList(value, "landingDust");
    p.dustKey = readText(value, "dustKey", p.freezeKey);
    p.doubleAdvance = readBool(value, "doubleAdvance", false);
    p.blendOut = readBool(value, "blendOut", true);
    return p;
}

void requireObject(const json& value) {
    // Called only for the error it raises; the result is dropped.
    if (!value.is_object()) (void)value.value("object", 0);
}

Vec3 checkedVec3(const json& value) {
    // at() raises past the end of a short array, where the const [] operator would be undefined.
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>()};
}

}  // namespace vexa::gameplay
