// GameState: one screen of the game (intro, menu, story, stage, sandbox ...). The main loop owns
// the current state and drives it through these six operations.
#pragma once

namespace vexa {

struct GameContext;

class GameState {
public:
    virtual ~GameState() = default;
    // For the switch line, the perf lines and VEXA_QUIT_ON.
    virtual const char* name() const = 0;
    // Once, when the state becomes current.
    virtual void enter(GameContext& context) = 0;
    // Once, when the state is replaced and at shutdown.
    virtual void exit(GameContext& context) = 0;
    // Once per frame; dt in seconds, k = dt / 0.0125.
    virtual void update(GameContext& context, float dt, float k) = 0;
    // Once per frame that does not switch state: fills the RenderWorld.
    virtual void render(GameContext& context) = 0;
};

}  // namespace vexa
