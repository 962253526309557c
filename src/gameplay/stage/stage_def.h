// The stage description as the stage uses it: id, prop and light tables, enemy kinds, camera
// keys and checkpoints, with the whole description kept for the keys read elsewhere.
#pragma once

#include "core/math/vec3.h"
#include "render/render_records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexa::gameplay {

// One wall of a checkpoint: its ground ends, its height range and its tolerance.
struct WallDef {
    float ax = 0.0f;
    float az = 0.0f;
    float bx = 0.0f;
    float bz = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;
    float tol = -1.0f;  // negative: the stage-wide "wallTolerance" applies
    int32_t prop = -1;  // the prop that owns it and goes with it; -1 none
};

// One level floor quad; its four points are stored all x first, then all z.
struct FloorQuad {
    float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float z[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float y = 0.0f;     // height
    int32_t id = -1;    // the floor's id; a prop's top carries the prop's id
};

// One enemy a checkpoint places.
struct EnemySpawn {
    int32_t type = 0;         // index into StageDef::enemyTypes
    Vec3 pos;
    float dir = 0.0f;         // facing
    int32_t life = 50;
    int32_t behaviour = 0;
    int32_t stupidity = 8;
    int32_t players = 1;      // under explicitPlayers: dropped when fewer players play
};

// One entry of the prop table.
struct PropDef {
    int32_t id = 0;
    std::string mesh;
    std::string anim;
    Vec3 pos;
    float half[2] = {0.0f, 0.0f};  // half extents in x and z
    float height = 0.0f;
    float tol = 0.05f;             // margin of the collision box
    int32_t life = 0;
    int32_t result = 0;            // what breaking it gives; -1 nothing
    std::vector<std::pair<float, float>> anims;
    int32_t soundType = 0;
    bool breakable = false;
    bool specular = false;
    bool upperPlane = true;
    bool hasTops = false;
    std::vector<FloorQuad> tops;   // floors on top of the prop when hasTops
    nlohmann::json entry = nlohmann::json::object();  // the whole entry, for keys read elsewhere
};

// The camera box of a checkpoint; minY is the lowest height the camera may take.
struct CameraView {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    float minY = 0.0f;
};

// The optional second box of the camera.
struct CameraBounds {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
};

// One checkpoint: its path, camera box and distances, walls, floors, props, enemies and the
// action lists and exit rules that drive it.
struct CheckpointDef {
    Vec3 start;                 // where the path begins
    Vec3 end;                   // where it ends
    float lengthSq = 1.0f;      // squared length the camera's progress is measured against
    CameraView view;
    float camDist[2] = {5.0f, 8.0f};  // base and greatest camera distance
    bool hasCameraBounds = false;
    CameraBounds cameraBounds;
    std::vector<WallDef> vplanes;
    std::vector<FloorQuad> hplanes;
    std::vector<int32_t> props;       // prop indices
    std::vector<EnemySpawn> enemies;
    bool explicitPlayers = false;     // filter enemies by their players value, not by difficulty
    int32_t maxEvilsPerGood = 3;
    nlohmann::json onEnter = nlohmann::json::array();
    nlohmann::json onCleared = nlohmann::json::array();
    nlohmann::json exit = nlohmann::json::object();
    nlohmann::json wave;              // null when the checkpoint has none
};

constexpr int kCameraKeySlots = 16;

// The ground path of one checkpoint; both ends carry the spawn point's height.
struct CheckpointSegment {
    Vec3 from;
    Vec3 to;
    float length = 0.0f;  // ground distance, never below 0.01 for a checkpoint of the list
};

// The checkpoints that may follow one checkpoint; -1 for none.
struct NextCheckpoints {
    int32_t whenEndPassed = -1;  // once the end is passed, or the only next checkpoint
    int32_t otherwise = -1;      // a branch's next checkpoint while the end is not passed
};

struct StageDef {
    // A number of the description by dotted path ("timing.startStage"); fallback when a step is
    // missing or the value found is not a number.
    float number(const char* path, float fallback) const;
    // "players"."spawn": x and z default 0, y 0.1.
    Vec3 spawnPoint() const;
    // How far p has come along the checkpoint's ground path (from the spawn point for
    // checkpoint 0), held to [0, 1]; 0 outside the list.
    float checkpointProgress(int32_t checkpoint, const Vec3& p) const;
    CheckpointSegment checkpointSegment(int32_t checkpoint) const;
    NextCheckpoints nextCheckpoints(int32_t checkpoint) const;
    // The lowest floor quad of the checkpoint holding (x, z), else the one with the nearest
    // centre, else the spawn point's height.
    float floorHeightAt(int32_t checkpoint, float x, float z) const;

    std::string id;
    nlohmann::json description;            // the whole description as merged with the overlay
    std::vector<CheckpointDef> checkpoints;
    std::vector<PropDef> props;
    std::vector<render::Light> lights;     // enabled carries the entry's "onAfterInit"
    std::vector<int32_t> stageLights;      // indices into lights
    std::vector<std::string> enemyTypes;   // character names; an enemy's type indexes this
    Vec3 cameraKeyStart[kCameraKeySlots];  // key i is the camera path of checkpoint i
    Vec3 cameraKeyEnd[kCameraKeySlots];
};

// Reads a parsed (and overlay-merged) description into a new StageDef. A present key of the
// wrong type raises the JSON library's type error; nothing is caught.
std::shared_ptr<const StageDef> readStageDef(const nlohmann::json& description);

}  // namespace vexa::gameplay
