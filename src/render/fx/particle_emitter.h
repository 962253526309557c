// ParticleEmitter: sparks or blood thrown in a cone from a point, flying under gravity, meeting
// a floor plane (passing, bouncing or stopping, with small splashes), fading and dying. Drawn as
// camera-facing additive quads, sparks as short motion streaks; blood is also reported to the
// RenderWorld as blood drops.
#pragma once

#include "core/math/vec3.h"
#include "models/material.h"
#include "render/render_records.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::fx {

struct Particle {
    uint8_t stage = 0;              // 0 flight, 1 after landing or after the flight life
    Vec3 position;
    Vec3 velocity;
    float colorFrom[3] = {0, 0, 0};
    float colorTo[3] = {0, 0, 0};
    float color[3] = {0, 0, 0};     // colorTo + life * (colorFrom - colorTo)
    float life = 1.0f;              // 1 at the start of each stage, falling to 0 and below
    uint32_t serial = 0;
    uint8_t expired = 0;            // set by expireFrom
    uint8_t continuous = 0;         // 1 from continuous emission, 0 from emit
};

struct ParticleEmitter {
    struct Deleter {
        void operator()(ParticleEmitter* emitter) const { destroy(emitter); }
    };
    using Handle = std::unique_ptr<ParticleEmitter, Deleter>;

    static constexpr int kMaxParticles = 800;  // emission stops here; splashes may pass it

    static Handle create();
    static void destroy(ParticleEmitter* emitter);

    // Kind 0 sparks, any other blood; sets the look and floor mode of the kind, stops emission.
    // Particles, serials, carry and textures stay.
    static void configure(ParticleEmitter* e, int32_t kind, float radius, const Vec3& position,
                          const Vec3& velocity, float theta, float rate);
    static void setPosition(ParticleEmitter* e, const Vec3& position);
    // The cone's axis and the particles' speed from one velocity.
    static void setDirection(ParticleEmitter* e, const Vec3& velocity);
    static void setPlaneOffset(ParticleEmitter* e, float plane);
    static void setMode(ParticleEmitter* e, int32_t collision);  // 0 none, 1 elastic, 2 inelastic
    static void setColor(ParticleEmitter* e, uint32_t rgb);      // 0xRRGGBB
    static void setFadeColor(ParticleEmitter* e, uint32_t rgb);  // 0xRRGGBB
    static void setLife(ParticleEmitter* e, float seconds);
    static void setSparkLife(ParticleEmitter* e, float seconds);
    // Up to three textures: the first draws sparks, the second blood, the third is only held.
    static void setTextures(ParticleEmitter* e, gl::Texture* const* list, int n);
    static void start(ParticleEmitter* e);
    static void stop(ParticleEmitter* e);  // live particles run on
    // Makes up to n particles now, as many as the 800 limit leaves room for.
    static void emit(ParticleEmitter* e, int n);
    static int count(const ParticleEmitter* e);
    static uint32_t nextSerial(const ParticleEmitter* e);
    // Marks expired every live particle whose serial is s or later.
    static void expireFrom(ParticleEmitter* e, uint32_t s);
    static void update(ParticleEmitter* e, float dt);
    // Draw records point into the emitter's scratch: it must stay unchanged until the frame is
    // drawn.
    static void draw(ParticleEmitter* e, render::RenderWorld& world);

    int32_t kind = 0;                      // 0 spark, 1 blood
    float plane = 0.0f;                    // floor height the particles meet
    Vec3 position;                         // emission point
    Vec3 direction{0.0f, 1.0f, 0.0f};      // unit axis of the cone
    float basis[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};  // rows: local +z to direction
    float speed = 5.0f;                    // length of the velocity given
    float theta = 0.5235987f;              // cone opening as a fraction of pi
    float rate = 20.0f;                    // particles per second while active
    float particleLife = 0.5f;             // seconds of the flight stage
    float particleLifeInverse = 2.0f;
    float sparkLife = 0.2f;                // seconds of the second stage
    float sparkLifeInverse = 5.0f;
    int32_t collision = 0;                 // floor mode
    float baseColor[3] = {1.0f, 1.0f, 0.1f};
    float fadeColor[3] = {1.0f, 0.0f, 0.0f};
    bool active = false;                   // continuous emission on
    float radius = 0.05f;                  // half the side of a particle's quad
    float carry = 0.0f;                    // fraction of a particle carried between updates
    uint32_t serialNext = 1;               // serial of the next particle made
    std::vector<Particle> particles;
    gl::Texture* textures[3] = {nullptr, nullptr, nullptr};  // not owned
    scene::Material materials[2];          // sparks, blood
    std::vector<render::DrawVertex> vertices;  // per-frame scratch
    std::vector<uint16_t> indices;         // 800 quads' triangles, made once
};

using ParticleEmitterHandle = ParticleEmitter::Handle;

}  // namespace vexa::fx
