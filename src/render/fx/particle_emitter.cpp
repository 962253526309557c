/*
 * Simulates sparks (kind 0) and blood (other kinds) as particles that live through two stages, and
 * draws them as camera-facing quads. configure() resets the floor, colours, lives and collision
 * mode, so the matching setters belong after it, and start() too. update() steps the particles
 * first and then spawns new ones by rate, while emit() adds a burst at once. draw() rebuilds the
 * vertices and queues records that point into the emitter, which must stay alive and not be drawn
 * again until they are read. Random numbers come from the shared effects generator, so the order
 * of calls affects replays.
 */
#include "render/fx/particle_emitter.h"

#include "core/math/angles.h"
#include "render/fx/billboard.h"
#include "render/fx/effect_materials.h"
#include "render/fx/effect_random.h"
#include "render/render_world.h"

#include <algorithm>
#include <cmath>

namespace vexa::fx {
namespace {

// Replays depend on these exact values: the float just below the float nearest pi, and the
// float nearest pi / 6 for the splash cone.
constexpr float kSplashTheta = 0.5235987f;
// Must be a multiple of 4, so that no quad is split, and at most 4 x kMaxParticles, because
// create() builds indices for only that many quads.
constexpr int kBatchVertices = 3200;  // 800 quads per draw record

// Both ends are possible: a draw of 0 gives 0 and 32767 gives exactly 1.
float unitDraw() { return static_cast<float>(nextRandom()) / 32767.0f; }

void copyColor(float to[3], const float from[3]) { std::copy(from, from + 3, to); }

void setBlack(float to[3]) { std::fill(to, to + 3, 0.0f); }

// Life falls from 1 to 0, so the colour moves from colorFrom to colorTo: from 1.0 to 0.8, a life
// of 0.5 gives 0.9.
void updateColor(Particle& p) {
    for (int c = 0; c < 3; ++c) {
        p.color[c] = p.colorTo[c] + p.life * (p.colorFrom[c] - p.colorTo[c]);
    }
}

void colorFromRgb(float to[3], uint32_t rgb) {
    to[0] = static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f;
    to[1] = static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f;
    to[2] = static_cast<float>(rgb & 0xFFu) / 255.0f;
}

// The product is truncated, not rounded: 0.7 becomes 178.
uint32_t colorByte(float channel) {
    return static_cast<uint32_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

void setLifeValue(float seconds, float& life, float& inverse) {
    life = seconds;
    inverse = seconds == 0.0f ? 1000000.0f : 1.0f / seconds;
}

void spawn(ParticleEmitter& e, uint8_t continuous) {
    // Three draws, in this order, whatever the emitter: replays depend on it.
    const float phi = unitDraw() * kPi * 2.0f;
    // The emitter's theta is a fraction of pi: 0.5 allows up to 90 degrees away from the
    // direction.
    const float theta = unitDraw() * kPi * e.theta;
    // The factor runs from 0.5 to 1, so a particle leaves with between half and all of the
    // emitter's speed.
    const float s = (static_cast<float>(nextRandom()) / 65534.0f + 0.5f) * e.speed;
    const float local[3] = {std::cos(phi) * std::sin(theta) * s, std::sin(phi) * std::sin(theta) * s,
                            std::cos(theta) * s};
    float v[3];
    for (int i = 0; i < 3; ++i) {
        // The cone is built around local z, and the third column of basis is the emitter's
        // direction, so this turns the cone to point along it.
        v[i] = e.basis[i][0] * local[0] + e.basis[i][1] * local[1] + e.basis[i][2] * local[2];
    }
    Particle p;
    p.stage = 0;
    p.position = e.position;
    p.velocity = Vec3(v[0], v[1], v[2]);
    copyColor(p.colorFrom, e.baseColor);
    copyColor(p.color, e.baseColor);
    copyColor(p.colorTo, e.fadeColor);
    p.life = 1.0f;
    // Spawned particles and splash children share one rising counter, which lets expireFrom()
    // select everything made since a given moment.
    p.serial = e.serialNext++;
    p.expired = 0;
    p.continuous = continuous;
    e.particles.push_back(p);
}

// Three children at a landing, two draws each, in world axes; they may pass the 800 limit.
void splash(ParticleEmitter& e, const Particle& parent, float x, bool vertical) {
    // Children start in the second stage, where no step calls splash() again, so a landing cannot
    // set off a chain. Their polar angle stays within 30 degrees of the vertical axis, and without
    // vertical they keep only the sideways part of the speed.
    for (int i = 0; i < 3; ++i) {
        const float phi = 2.0f * (unitDraw() * kPi);
        const float theta = unitDraw() * kSplashTheta;
        Particle p;
        p.stage = 1;
        p.position = parent.position;
        p.velocity = Vec3(std::cos(phi) * std::sin(theta) * x, vertical ? std::cos(theta) * x : 0.0f,
                          std::sin(phi) * std::sin(theta) * x);
        copyColor(p.colorFrom, parent.colorFrom);
        copyColor(p.color, parent.colorFrom);
        setBlack(p.colorTo);
        p.life = 1.0f;
        p.serial = e.serialNext++;
        p.expired = parent.expired;
        p.continuous = parent.continuous;
        e.particles.push_back(p);
    }
}

// The end of a landing in the flight stage: the particle starts its second stage.
void beginSecondStage(Particle& p) {
    // The fade continues from the colour the flight was heading for and now ends in black. Life is
    // refilled because the second stage counts down at the spark rate.
    copyColor(p.colorFrom, p.colorTo);
    setBlack(p.colorTo);
    p.stage = 1;
    p.life = 1.0f;
}

// Mode 1: bounce off the floor, losing most of the speed.
bool stepElastic(ParticleEmitter& e, Particle& p) {
    const float h = e.kind == 0 ? 0.2f : 0.5f;
    const bool lands = e.plane >= p.position.y;
    auto bounce = [&] {
        p.position.y = e.plane;
        p.velocity = Vec3(h * p.velocity.x, -h * p.velocity.y, h * p.velocity.z);
    };
    if (p.stage == 1) {
        if (p.life < 0.0f) {
            return false;
        }
        if (lands) {
            bounce();
        }
        updateColor(p);
        return true;
    }
    // Read before the landing code, which refills life. A particle whose flight life has run out
    // does not die here: it keeps its last colour and goes on falling until it lands.
    const bool flightOver = p.life < 0.0f;
    if (lands) {
        bounce();
        // Has to come before splash(), since the children copy colorFrom and should start from the
        // fade colour.
        beginSecondStage(p);
        splash(e, p, -p.velocity.y, true);
    }
    if (!flightOver) {
        updateColor(p);
    }
    return true;
}

// Mode 2: blood stops dead on the floor, sparks skid along it.
bool stepInelastic(ParticleEmitter& e, Particle& p) {
    const bool blood = e.kind != 0;
    if (p.stage == 1) {
        if (p.life < 0.0f) {
            return false;
        }
        if (blood ? e.plane > p.position.y : e.plane >= p.position.y) {
            p.position.y = e.plane;
            if (blood) {
                p.velocity = Vec3();
            } else {
                p.velocity = Vec3(p.velocity.x * 0.8f, p.velocity.y * 0.8f, p.velocity.z * 0.8f);
            }
        }
        updateColor(p);
        return true;
    }
    // As in mode 1, the end of the flight life only freezes the colour; landing is what starts the
    // second stage.
    const bool flightOver = p.life < 0.0f;
    if (e.plane >= p.position.y) {
        p.position.y = e.plane;
        if (blood) {
            p.velocity = Vec3();
            beginSecondStage(p);
        } else {
            // Taken before the vertical speed is cleared, so the whole impact counts: a velocity
            // of (3, -4, 0) gives 0.1 x 25 = 2.5.
            const float x = 0.1f * p.velocity.lengthSquared();
            p.velocity.y = 0.0f;
            beginSecondStage(p);
            splash(e, p, x, false);
        }
    }
    if (!flightOver) {
        updateColor(p);
    }
    return true;
}

// Mode 0: the floor is ignored; the flight life's end starts the fade to black.
bool stepNone(Particle& p) {
    if (p.life < 0.0f) {
        if (p.stage == 1) {
            return false;
        }
        // Starts from the colour on show rather than from colorTo, so the change of stage causes
        // no jump.
        copyColor(p.colorFrom, p.color);
        setBlack(p.colorTo);
        p.stage = 1;
        p.life = 1.0f;
        return true;
    }
    updateColor(p);
    return true;
}

// One step of one particle; false when it dies.
bool stepParticle(ParticleEmitter& e, Particle& p, float dt) {
    // Each stage has its own rate. The inverses are read from the emitter at every step, so
    // setLife() and setSparkLife() also affect particles already in the air.
    p.life -= dt * (p.stage == 0 ? e.particleLifeInverse : e.sparkLifeInverse);
    // The position moves by the velocity from before this step's gravity; swapping the two would
    // change every path. The collision code below then sees the moved particle.
    p.position = Vec3(p.position.x + dt * p.velocity.x, p.position.y + dt * p.velocity.y,
                      p.position.z + dt * p.velocity.z);
    const float g = (e.kind == 0 && p.stage == 1) ? 5.0f : 9.81f;
    p.velocity.y -= dt * g;
    switch (e.collision) {
        case 0:
            return stepNone(p);
        case 1:
            return stepElastic(e, p);
        case 2:
            return stepInelastic(e, p);
        // With any other mode the colour stays as it is and no particle ever ends.
        default:
            return true;
    }
}

// Quads in a streak, by speed: a faster spark leaves a longer trail of quads.
int streakQuads(float speed) {
    const float limits[6] = {1.0f, 4.0f, 9.0f, 12.25f, 16.0f, 20.25f};
    for (int i = 0; i < 6; ++i) {
        if (speed < limits[i]) {
            return i + 2;
        }
    }
    return 8;
}

void appendQuad(std::vector<render::DrawVertex>& out, const Vec3& centre, const Vec3 corners[4],
                uint32_t color) {
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const Vec3 p = centre + corners[k];
        out.push_back(render::DrawVertex{p.x, p.y, p.z, color, uvs[k][0], uvs[k][1]});
    }
}

Vec3 scaled(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

}  // namespace

ParticleEmitter::Handle ParticleEmitter::create() {
    Handle e(new ParticleEmitter());
    makeParticlesMaterial(e->materials[0]);
    makeParticlesMaterial(e->materials[1]);
    e->indices.resize(kMaxParticles * 6);
    for (int q = 0; q < kMaxParticles; ++q) {
        const uint16_t base = static_cast<uint16_t>(4 * q);
        // Corners 0, 3, 1 and 1, 3, 2 of each quad; the second quad becomes 4, 7, 5, 5, 7, 6. The
        // list is built once and never depends on the particles.
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                                  static_cast<uint16_t>(base + 2)};
        std::copy(quad, quad + 6, e->indices.begin() + 6 * q);
    }
    // Gives speed, direction and basis usable values before configure() is called.
    setDirection(e.get(), Vec3(0.0f, 5.0f, 0.0f));
    return e;
}

void ParticleEmitter::destroy(ParticleEmitter* emitter) { delete emitter; }

// Particles already alive, the spawn remainder and the textures are kept. Emission is switched
// off, so start() is needed afterwards. Sparks begin in mode 0, which ignores the floor, and blood
// in mode 2.
void ParticleEmitter::configure(ParticleEmitter* e, int32_t kind, float radius, const Vec3& position,
                                const Vec3& velocity, float theta, float rate) {
    if (!e) {
        return;
    }
    e->plane = 0.0f;
    e->position = position;
    setDirection(e, velocity);
    e->theta = theta;
    e->rate = rate;
    e->radius = radius;
    setLifeValue(0.5f, e->particleLife, e->particleLifeInverse);
    setLifeValue(0.2f, e->sparkLife, e->sparkLifeInverse);
    e->kind = kind;
    if (kind == 0) {
        const float base[3] = {1.0f, 1.0f, 0.4f}, fade[3] = {0.8f, 0.6f, 0.2f};
        copyColor(e->baseColor, base);
        copyColor(e->fadeColor, fade);
        e->collision = 0;
    } else {
        const float base[3] = {0.7f, 0.0f, 0.0f}, fade[3] = {0.6f, 0.0f, 0.0f};
        copyColor(e->baseColor, base);
        copyColor(e->fadeColor, fade);
        e->collision = 2;
    }
    e->active = false;
}

void ParticleEmitter::setPosition(ParticleEmitter* e, const Vec3& position) {
    if (e) {
        e->position = position;
    }
}

void ParticleEmitter::setDirection(ParticleEmitter* e, const Vec3& velocity) {
    if (!e) {
        return;
    }
    const float length = velocity.length();
    e->speed = length;
    const Vec3 u = length > 0.0f ? Vec3(velocity.x / length, velocity.y / length, velocity.z / length)
                                 : Vec3();
    e->direction = u;
    // The general formula divides by u.z + 1, which vanishes when the direction is -z, so a half
    // turn about x is used there.
    if (std::fabs(u.x) <= 0.0001f && std::fabs(u.y) <= 0.0001f && std::fabs(u.z + 1.0f) <= 0.0001f) {
        const float flip[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
        std::copy(&flip[0][0], &flip[0][0] + 9, &e->basis[0][0]);
        return;
    }
    // This is a half turn about the axis midway between +z and u, which carries +z onto u. For u =
    // (0, 1, 0) the rows are (-1, 0, 0), (0, 0, 1), (0, 1, 0), and local z becomes world y. A zero
    // velocity yields no rotation, but speed is then 0 as well.
    const float g = u.z + 1.0f;
    const float rows[3][3] = {{u.x * u.x / g - 1.0f, u.x * u.y / g, u.x},
                              {u.x * u.y / g, u.y * u.y / g - 1.0f, u.y},
                              {u.x, u.y, u.z}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &e->basis[0][0]);
}

// The world height that modes 1 and 2 treat as the floor.
void ParticleEmitter::setPlaneOffset(ParticleEmitter* e, float plane) {
    if (e) {
        e->plane = plane;
    }
}

void ParticleEmitter::setMode(ParticleEmitter* e, int32_t collision) {
    if (e) {
        e->collision = collision;
    }
}

// Colours are copied into a particle at its birth, so a change shows only on later ones.
void ParticleEmitter::setColor(ParticleEmitter* e, uint32_t rgb) {
    if (e) {
        colorFromRgb(e->baseColor, rgb);
    }
}

void ParticleEmitter::setFadeColor(ParticleEmitter* e, uint32_t rgb) {
    if (e) {
        colorFromRgb(e->fadeColor, rgb);
    }
}

void ParticleEmitter::setLife(ParticleEmitter* e, float seconds) {
    if (e) {
        setLifeValue(seconds, e->particleLife, e->particleLifeInverse);
    }
}

void ParticleEmitter::setSparkLife(ParticleEmitter* e, float seconds) {
    if (e) {
        setLifeValue(seconds, e->sparkLife, e->sparkLifeInverse);
    }
}

void ParticleEmitter::setTextures(ParticleEmitter* e, gl::Texture* const* list, int n) {
    if (!e) {
        return;
    }
    // A null list clears all three slots, and slots past n are cleared too. Sparks are drawn with
    // the first texture and blood with the second.
    if (!list) {
        n = 0;
    }
    for (int i = 0; i < 3; ++i) {
        e->textures[i] = i < n ? list[i] : nullptr;
    }
    e->materials[0].texture = e->textures[0];
    e->materials[1].texture = e->textures[1];
}

void ParticleEmitter::start(ParticleEmitter* e) {
    if (e) {
        e->active = true;
    }
}

void ParticleEmitter::stop(ParticleEmitter* e) {
    if (e) {
        e->active = false;
    }
}

void ParticleEmitter::emit(ParticleEmitter* e, int n) {
    if (!e || n <= 0) {
        return;
    }
    // Splash children can push the list past the limit; room is then negative and the loop does
    // not run. A burst works whether or not the emitter is started.
    const int room = kMaxParticles - static_cast<int>(e->particles.size());
    for (int i = 0; i < std::min(n, room); ++i) {
        spawn(*e, 0);
    }
}

int ParticleEmitter::count(const ParticleEmitter* e) {
    return e ? static_cast<int>(e->particles.size()) : 0;
}

uint32_t ParticleEmitter::nextSerial(const ParticleEmitter* e) { return e ? e->serialNext : 0; }

void ParticleEmitter::expireFrom(ParticleEmitter* e, uint32_t s) {
    if (!e) {
        return;
    }
    // Marks without removing: the flag is inherited by splash children and passed on with each
    // blood drop. A number taken from nextSerial() before a burst selects that burst and all later
    // particles.
    for (Particle& p : e->particles) {
        if (p.serial >= s) {
            p.expired = 1;
        }
    }
}

void ParticleEmitter::update(ParticleEmitter* e, float dt) {
    if (!e) {
        return;
    }
    std::vector<Particle>& list = e->particles;
    // Splash children appended while stepping lie behind the first n and are not stepped now.
    const size_t n = list.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        // Worked on as a copy, because splash() appends to this same vector and could move its
        // storage while the particle is still in use.
        Particle p = list[i];
        if (stepParticle(*e, p, dt)) {
            list[kept++] = p;
        }
    }
    // Survivors were packed to the front in order, so this removes just the gap before any new
    // children. If the second of three particles dies, kept is 2 and only slot 2 goes.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(n));

    // Stopping ends only the spawning; the steps above still let living particles run out.
    if (!e->active) {
        return;
    }
    const float x = dt * e->rate;
    int whole = static_cast<int>(x);
    // The fraction is carried over so that low rates still emit: at 0.4 per update the carry goes
    // 0.4, 0.8, 1.2, and the third update spawns one and keeps 0.2.
    e->carry += x - static_cast<float>(whole);
    if (e->carry >= 1.0f) {
        e->carry -= 1.0f;
        whole += 1;
    }
    const size_t target = list.size() + static_cast<size_t>(std::max(whole, 0));
    // Particles that do not fit under the limit are dropped, not saved for a later update.
    while (list.size() < target && list.size() < static_cast<size_t>(kMaxParticles)) {
        spawn(*e, 1);
    }
}

void ParticleEmitter::draw(ParticleEmitter* e, render::RenderWorld& world) {
    if (!e || e->particles.empty()) {
        return;
    }
    const Mat4 r = billboardRotation(Mat4(), world.view);
    const Vec3 right(r[0], r[1], r[2]);
    const Vec3 up(r[4], r[5], r[6]);
    const float a = e->radius;
    // Counter-clockwise from the upper left as the camera sees it, matching the index list. The
    // radius is half the side of the quad.
    const Vec3 corners[4] = {scaled(up - right, a), scaled(Vec3() - up - right, a), scaled(right - up, a),
                             scaled(right + up, a)};
    const bool blood = e->kind != 0;
    e->vertices.clear();
    for (const Particle& p : e->particles) {
        const uint32_t color = 0xFF000000u | colorByte(p.color[0]) << 16 | colorByte(p.color[1]) << 8 |
                               colorByte(p.color[2]);
        if (blood) {
            appendQuad(e->vertices, p.position, corners, color);
            continue;
        }
        const int n = streakQuads(p.velocity.length());
        // At speed 10 there are 5 quads, 0.004 s or 0.04 units apart, the last one 0.16 behind the
        // particle.
        const float spacing = 0.02f / static_cast<float>(n);  // the last 0.02 s of travel
        for (int j = 0; j < n; ++j) {
            const Vec3 centre = p.position - scaled(p.velocity, static_cast<float>(j) * spacing);
            appendQuad(e->vertices, centre, corners, color);
        }
    }
    // Narrower than the blood test above: kinds other than 0 and 1 are drawn as blood but report
    // no drops.
    if (e->kind == 1) {
        for (const Particle& p : e->particles) {
            render::BloodDrop drop;
            drop.emitter = e;
            drop.serial = p.serial;
            drop.position = p.position;
            drop.velocity = p.velocity;
            drop.plane = e->plane;
            const bool still = p.velocity.x == 0.0f && p.velocity.y == 0.0f && p.velocity.z == 0.0f;
            drop.flags[0] = p.stage == 1 && still ? 1 : 0;  // settled
            drop.flags[1] = p.expired;
            drop.flags[2] = p.continuous;
            world.bloodDrops.push_back(drop);
        }
    }
    // Pointers are taken only now that the vertex list is complete, as growth could have moved it.
    // Each record starts at its own first vertex, so all of them reuse the indices from 0: 900
    // blood quads make batches of 3200 and 400 vertices, with 4800 and 600 indices.
    const int total = static_cast<int>(e->vertices.size());
    for (int first = 0; first < total; first += kBatchVertices) {
        const int batch = std::min(kBatchVertices, total - first);
        render::DrawRecord record;
        record.material = &e->materials[blood ? 1 : 0];
        record.vertices = e->vertices.data() + first;
        record.vertexCount = batch;
        record.indices = e->indices.data();
        record.indexCount = batch / 4 * 6;
        record.pass = 2;
        record.alphaScale = 1.0f;
        record.order = e->kind == 1 ? 9 : 5;
        record.depthOverride = -1.0f;
        world.drawRecords.push_back(record);
    }
}

}  // namespace vexa::fx
