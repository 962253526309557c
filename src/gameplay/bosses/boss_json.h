// Reading a boss's settings from the "boss" block of its description: a missing key keeps the
// field's default, and a section that is not an object is passed over.
#pragma once

#include <nlohmann/json.hpp>

namespace vexa::gameplay {

// block[section][key] when block and its section are objects; fallback otherwise.
inline float nestedNumber(const nlohmann::json& block, const char* section, const char* key, float fallback) {
    if (!block.is_object()) return fallback;
    const auto it = block.find(section);
    if (it == block.end() || !it->is_object()) return fallback;
    return it->value(key, fallback);
}

}  // namespace vexa::gameplay
