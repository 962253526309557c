// SandboxState: the debug state "sandbox". This first form shows an empty scene.
#pragma once

#include "state/game_state.h"

namespace vexa {

class SandboxState : public GameState {
public:
    SandboxState() = default;

    const char* name() const override { return "sandbox"; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext&, float, float) override {}
    void render(GameContext&) override {}

private:
    float cameraDistance_ = -8.0f;  // the camera's distance from the target
};

}  // namespace vexa
