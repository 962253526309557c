/*
 * Reads numbers, points and lists out of parsed JSON in two manners. numberOr and jsonVec3 fall
 * back when the container has the wrong shape, while the typed member reads go through memberOf,
 * which gives null only for a missing key, so a present value of the wrong type raises an error.
 */
#include "gameplay/stage/stage_json.h"

#include "core/base/number_text.h"

#include <string>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// The library's own error for a list read of another kind of value.
[[noreturn]] void raiseNotAList(const json& value) {
    throw json::type_error::create(302, "type must be array, but is " + std::string(value.type_name()), &value);
}

// listOr returns a reference, so the empty list must outlive the call.
const json& emptyList() {
    static const json list = json::array();
    return list;
}

}  // namespace

float numberOr(const json& object, const char* key, float fallback) {
    if (!object.is_object()) {
        return fallback;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return fallback;
    }
    return it->get<float>();
}

Vec3 jsonVec3(const json& value) {
    // Only the list's shape is forgiven: a string among the first three elements still raises the
    // type error.
    if (!value.is_array() || value.size() < 3) {
        return {};
    }
    return {jsonFloat(value[0]), jsonFloat(value[1]), jsonFloat(value[2])};
}

Vec3 jsonVec3Strict(const nlohmann::json& list) {
    return {list.at(0).get<float>(), list.at(1).get<float>(), list.at(2).get<float>()};
}

float jsonFloat(const json& value) {
    return value.get<float>();
}

int32_t jsonInt(const json& value) {
    if (value.is_number_float()) {
        return saturatingInt32(value.get<double>());
    }
    // The library counts unsigned values as integers too, so they are excluded here and read at
    // full width below. Going through double lets 3000000000 saturate, where a direct read as
    // int32_t would not keep the value.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return saturatingInt32(static_cast<double>(value.get<int64_t>()));
    }
    if (value.is_number_unsigned()) {
        return saturatingInt32(static_cast<double>(value.get<uint64_t>()));
    }
    return value.get<int32_t>();  // a boolean as 1 or 0; other kinds raise the type error
}

const json* memberOf(const json& entry, const char* key) {
    if (!entry.is_object()) {
        throw json::type_error::create(306, "cannot use value() with " + std::string(entry.type_name()), &entry);
    }
    // The pointer leads into entry, so it holds only while entry lives unchanged. A key holding
    // null is found, not missing.
    const auto it = entry.find(key);
    return it == entry.end() ? nullptr : &*it;
}

float floatOr(const json& entry, const char* key, float fallback) {
    const json* value = memberOf(entry, key);
    return value ? jsonFloat(*value) : fallback;
}

int32_t intOr(const json& entry, const char* key, int32_t fallback) {
    const json* value = memberOf(entry, key);
    return value ? jsonInt(*value) : fallback;
}

bool boolOr(const json& entry, const char* key, bool fallback) {
    const json* value = memberOf(entry, key);
    return value ? value->get<bool>() : fallback;
}

std::string stringOr(const json& entry, const char* key, const std::string& fallback) {
    const json* value = memberOf(entry, key);
    return value ? value->get<std::string>() : fallback;
}

const json& listOr(const json& entry, const char* key) {
    const json* value = memberOf(entry, key);
    if (!value) {
        return emptyList();
    }
    if (!value->is_array()) {
        raiseNotAList(*value);
    }
    return *value;
}

void readFloats(const json& list, float* out, size_t count) {
    if (!list.is_array()) {
        raiseNotAList(list);
    }
    if (list.size() < count) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // An element of the wrong kind raises midway, with the earlier ones already written to
        // out.
        out[i] = jsonFloat(list[i]);
    }
}

}  // namespace vexa::gameplay
