// The stage scene's extras hung on scene nodes: looping extern meshes, one-shot mesh animations
// with sound cues and see-through meshes; and the material and colour helpers the scene load uses.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/objects/prop.h"
#include "models/material.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace vexa::gameplay {

// Who draws a stage model node (Stage::nodeOwner); 0 and above: the prop of that index.
enum NodeOwner : int32_t {
    OwnerScene = -1,       // the static scene pass
    OwnerNobody = -2,      // hidden
    OwnerAnimated = -3,    // an extern mesh or a mesh animation
    OwnerLightRay = -4,
    OwnerSeeThrough = -5,
    OwnerScript = -6,      // drawn by the stage's script
};

// Machinery that loops for the whole stage.
struct ExternMesh {
    int32_t node = -1;
    PropMotion motion;
    float frame = 0.0f;        // 30 a second
    float loopFrames = 0.0f;
    std::string mesh;
    bool still = false;        // drawn at frame 0
    Mat4 motionStart;
};

// A one-shot animation that a stage action starts.
struct MeshAnim {
    std::string id;            // what "playMeshAnim" names
    int32_t node = -1;
    PropMotion motion;
    float frame = -1.0f;       // below 0: not started
    float frames = 0.0f;       // where it ends
    float fadeFrom = -1.0f;    // below 0: no fade
    bool removeAtEnd = false;
    bool done = false;         // ended with removeAtEnd: neither drawn nor advanced
    nlohmann::json cues = nlohmann::json::array();
    std::vector<bool> cueFired;
    Mat4 motionStart;
};

struct SeeThroughMesh {
    std::string mesh;
    int32_t node = -1;
    bool on = false;                     // drawn see-through
    scene::Material material;            // "KOVR_1LT"
    scene::Material seeThroughMaterial;  // "KOVR_1LTAld"
};

// The material with the technique name and the render states four names stand for.
scene::Material withTechnique(scene::Material m, const std::string& technique);

// The key's colour array as red, green, blue, alpha (1 with three numbers); the default when
// the object lacks the key.
std::array<float, 4> jsonColor(const nlohmann::json& object, const char* key, const std::array<float, 4>& fallback);

}  // namespace vexa::gameplay
