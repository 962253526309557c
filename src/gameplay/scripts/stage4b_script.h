// Stage4bScript: the demolition arm of stage 4b. The arm is one of the stage's extern meshes;
// while its swing is inside the window of frames 3 to 40 the wrecking ball at the end of it
// hits every character it reaches, enemies first.
#pragma once

#include "core/math/vec3.h"
#include "gameplay/scripts/stage_script.h"

#include <cstdint>

namespace vexa::gameplay {

class Stage4bScript : public StageScript {
public:
    ~Stage4bScript() override;

    void onLoad(Stage& stage) override;
    void update(Stage& stage, float dt, int phase) override;

    // Where the ball hangs at that frame of the arm's motion.
    Vec3 ballAt(const Stage& stage, float frame) const;

    int32_t armMesh = -1;  // index into the stage's extern meshes
    bool swingLogged = false;
};

}  // namespace vexa::gameplay
