// SandboxState: the debug screen "sandbox". The first stage's scene and max on their own, without
// the stage logic: player 1 walks the hero about and punches or kicks to try the animations, the
// screen names the animation that plays, over looping music. Escape ends the game.
#pragma once

#include "core/math/vec3.h"
#include "io/input/player_input.h"
#include "models/model_data.h"
#include "models/pose.h"
#include "render/font.h"
#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa {

class SandboxState : public GameState {
public:
    SandboxState();
    ~SandboxState() override;

    const char* name() const override { return "sandbox"; }
    void enter(GameContext& context) override;
    void exit(GameContext& context) override;
    void update(GameContext& context, float dt, float k) override;
    void render(GameContext& context) override;

    // What the tests look at.
    const Vec3& position() const { return position_; }
    float heading() const { return heading_; }
    float animationTime() const { return animationTime_; }
    // The name of the animation that plays; "" when the hero has none.
    std::string animationName() const;
    const scene::Pose& heroPose() const { return heroPose_; }

private:
    void chooseAnimation(const PlayerInput& input);
    void poseHero(float dt);

    std::unique_ptr<scene::Model> mapModel_;   // the scene, drawn as it stands
    std::unique_ptr<scene::Model> heroModel_;
    scene::Pose mapPose_;
    scene::Pose heroPose_;
    render::Font font_;
    int32_t animation_ = 0;                    // index into the hero's animations
    float animationTime_ = 0.0f;               // seconds into it
    Vec3 position_{0.0f, 0.0f, -8.0f};         // the hero's place in the scene
    float heading_ = 0.0f;                     // radians about +y; 0 faces +z
};

}  // namespace vexa
