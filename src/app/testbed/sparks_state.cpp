/*
 * Drives one particle emitter and one keyed sprite through a state's life, with neither of them
 * touching the stage code. Entering creates and configures both, each update advances them by the
 * frame time, and each render draws them under a fixed camera. Update and render pass the two
 * handles on without testing them, so enter has to come first and nothing may run after exit has
 * dropped them.
 */
#include "app/testbed/sparks_state.h"

#include "state/game_context.h"
#include "render/fx/effect_random.h"
#include "render/fx/particle_emitter.h"
#include "render/fx/sprite_set.h"
#include "render/render_world.h"

#include <cmath>

namespace vexa::testbed {
namespace {

using fx::ParticleEmitter;
using fx::SpriteSet;

constexpr float kFlashSeconds = 0.8f;  // one cycle of the sprite's keys

// A square flash frame of the given half size, colour and texture coordinates 0..1.
fx::SpriteFrame flashFrame(float half, uint32_t color) {
    fx::SpriteFrame frame;
    // Each row is x, y, u, v. The upper edge (y = 1) has v = 0 and the lower one v = 1, so the
    // texture stands upright. With half = 0.25 the first corner lands at (-0.25, 0.25).
    const float corners[4][4] = {{-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}};
    for (int k = 0; k < 4; ++k) {
        frame.vertices[k] = render::DrawVertex{corners[k][0] * half, corners[k][1] * half, 0.0f, color,
                                               corners[k][2], corners[k][3]};
    }
    return frame;
}

class SparksState : public GameState {
public:
    const char* name() const override { return "test:sparks"; }

    void enter(GameContext&) override {
        fx::seedRandom(1);  // the same fountain on every run
        sparks_ = ParticleEmitter::create();
        ParticleEmitter::configure(sparks_.get(), 0, 0.03f, Vec3(-0.6f, 0.2f, 0.0f), Vec3(0.8f, 5.0f, 0.0f), 0.12f,
                                   400.0f);
        ParticleEmitter::setMode(sparks_.get(), 1);
        ParticleEmitter::setLife(sparks_.get(), 1.2f);
        ParticleEmitter::start(sparks_.get());

        flash_ = SpriteSet::create();
        const uint32_t colors[4] = {0xFFFFFFFF, 0xFFFFC040, 0xFFC06020, 0xFF602010};
        // The keys fall at 0, 0.2, 0.4 and 0.6 s with half sizes 0.25, 0.33, 0.41 and 0.49, which
        // leaves the last key 0.2 s before the cycle wraps.
        for (int i = 0; i < 4; ++i) {
            SpriteSet::addKey(flash_.get(), kFlashSeconds * float(i) / 4.0f,
                              flashFrame(0.25f + 0.08f * float(i), colors[i]));
        }
    }

    void exit(GameContext&) override {
        sparks_.reset();
        flash_.reset();
    }

    void update(GameContext&, float dt, float) override {
        time_ += dt;
        ParticleEmitter::update(sparks_.get(), dt);
        // The remainder keeps the sprite's time below 0.8 s: at 2.0 s two full cycles drop out and
        // about 0.4 s is left, the time of the third key.
        SpriteSet::setTime(flash_.get(), std::fmod(time_, kFlashSeconds), Vec3(0.9f, 0.9f, 0.0f));
    }

    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColorEnabled = true;
        world.clearColor[0] = 0.05f;
        world.clearColor[1] = 0.05f;
        world.clearColor[2] = 0.1f;
        world.clearColor[3] = 1.0f;
        world.cameraPos = Vec3(0.0f, 1.2f, -3.5f);
        // The view is built from cameraPos, so the position has to be set first or the two would
        // disagree.
        world.view = Mat4::lookAt(world.cameraPos, Vec3(0.0f, 0.8f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        world.projection = Mat4::perspective(1.0f, 0.75f, 0.1f, 100.0f);
        ParticleEmitter::draw(sparks_.get(), world);
        SpriteSet::draw(flash_.get(), world);
    }

private:
    ParticleEmitter::Handle sparks_;  // the fountain
    SpriteSet::Handle flash_;         // the cycling flash
    float time_ = 0.0f;               // seconds since enter
};

}  // namespace

std::unique_ptr<GameState> makeSparksState() { return std::make_unique<SparksState>(); }

}  // namespace vexa::testbed
