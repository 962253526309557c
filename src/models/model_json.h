// The member read that the model and material readers of a model description share.
#pragma once

#include <nlohmann/json.hpp>

namespace vexa::scene {

// The member key of object; a null value when object is not an object or has no such member.
const nlohmann::json& member(const nlohmann::json& object, const char* key);

}  // namespace vexa::scene
