// Character: the base of every fighter on a stage, heroes and enemies. This form holds what the
// stage core reads of a character (its place, facing, life, pose and the bones the body walls
// measure); the clips, drawing and the other per-frame steps build on it.
#pragma once

#include "core/math/vec3.h"
#include "models/pose.h"

#include <cstdint>
#include <memory>

namespace vexa::gameplay {

struct CharacterAssets;
struct StageWorld;

class Character {
public:
    Character(StageWorld* world, std::shared_ptr<CharacterAssets> assets);
    virtual ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    virtual bool isHero() const = 0;

    Vec3 pelvisPosition;       // world position of the pelvis bone
    Vec3 position;             // the character's place on the stage
    float facing = 0.0f;       // radians
    float wantedFacing = 0.0f;
    float facingCos = 1.0f;    // kept with facing for movement
    float facingSin = 0.0f;
    int32_t life = 0;
    uint8_t engaged = 0;       // an enemy has left its idle statuses
    uint8_t removed = 0;       // faded out completely
    StageWorld* world;         // not owned
    std::shared_ptr<CharacterAssets> assets;
    scene::Pose pose;
    Vec3 modelOffset;          // where the model's root stands
    int32_t rUpperArmBone = -1;  // model node of the right upper arm, -1 none
};

}  // namespace vexa::gameplay
