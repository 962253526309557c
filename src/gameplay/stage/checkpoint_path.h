// The exit questions asked of pieces of a stage description: a position condition and the camera
// rule of an exit part. The StageDef's own path queries are declared with it.
#pragma once

#include "core/math/vec3.h"

#include <nlohmann/json.hpp>

namespace vexa::gameplay {

// A condition object: "axis" ("x", "z", else y) with the bounds "gt", "lt", "ge", "le", each
// shrunk inward by tolerance, and a "zone" polygon of ground points that p must lie inside, at
// least tolerance from every edge. Anything but an object holds.
bool positionConditionHolds(const nlohmann::json& condition, const Vec3& p, float tolerance);

// The exit part's "camera" rule ("end" by default when defaultEnd, else "before"): "any" holds,
// "end" holds at the end, any other text before it.
bool cameraRuleHolds(const nlohmann::json& exitPart, bool defaultEnd, bool cameraAtEnd);

}  // namespace vexa::gameplay
