/*
 * Checks the particle emitter by filling it, stepping it and reading back its plain fields.
 * Particles are born through emit, or through update while the emitter is started, or are pushed
 * by hand into the particles vector. update then moves, lands, fades and removes them, and draw
 * turns those left into draw records and blood drops in a RenderWorld. Tests that expect exact
 * random values call seedRandom first, because the generator is not part of an emitter.
 */
#include "render/fx/particle_emitter.h"

#include "render/fx/effect_random.h"
#include "gl/texture.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::fx {
namespace {

using Emitter = ParticleEmitter;

constexpr float kPi = 3.14159265f;

// Angle in radians between two vectors of any length. Rounding can push the cosine slightly past
// 1, where acos gives NaN, so it is clamped. A zero or NaN vector makes the quotient NaN, which
// fmax replaces with -1; the angle is then pi and fails the cone limits below.
float angleBetween(const Vec3& a, const Vec3& b) {
    const float d = (a.x * b.x + a.y * b.y + a.z * b.z) / (a.length() * b.length());
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, d)));
}

// One flying particle placed by hand.
Particle flying(const Vec3& position, const Vec3& velocity) {
    Particle p;
    p.position = position;
    p.velocity = velocity;
    // The two colours differ in each channel, so a test can tell which one a later fade started
    // from.
    const float from[3] = {1.0f, 0.5f, 0.25f}, to[3] = {0.5f, 0.25f, 0.0f};
    std::copy(from, from + 3, p.colorFrom);
    std::copy(from, from + 3, p.color);
    std::copy(to, to + 3, p.colorTo);
    p.serial = 77;
    return p;
}

TEST(ParticleEmitter, Defaults) {
    Emitter::Handle e = Emitter::create();
    EXPECT_EQ(e->kind, 0);
    EXPECT_EQ(e->speed, 5.0f);
    EXPECT_EQ(e->direction.y, 1.0f);
    // A fraction of pi, not radians: the cone reaches 0.5235987 x pi, about 94 degrees from the
    // axis.
    EXPECT_EQ(e->theta, 0.5235987f);
    EXPECT_EQ(e->rate, 20.0f);
    EXPECT_EQ(e->particleLifeInverse, 2.0f);
    EXPECT_EQ(e->sparkLifeInverse, 5.0f);
    EXPECT_EQ(Emitter::nextSerial(e.get()), 1u);
    ASSERT_EQ(e->indices.size(), 4800u);
    EXPECT_EQ(e->indices[6 * 799 + 1], 4 * 799 + 3);
    EXPECT_EQ(e->materials[0].name, "fx.particles_additive");
    EXPECT_EQ(e->materials[1].blend, 3);
    Emitter::destroy(nullptr);
}

TEST(ParticleEmitter, ContinuousEmissionCarriesFractions) {
    Emitter::Handle e = Emitter::create();
    Emitter::start(e.get());
    // 20 a second for 0.125 s makes 2.5 particles: two are born and 0.5 is carried. The next step
    // makes 2.5 + 0.5 = 3 and leaves no carry.
    Emitter::update(e.get(), 0.125f);
    EXPECT_EQ(Emitter::count(e.get()), 2);
    EXPECT_EQ(e->carry, 0.5f);
    Emitter::update(e.get(), 0.125f);
    EXPECT_EQ(Emitter::count(e.get()), 5);
    EXPECT_EQ(e->carry, 0.0f);
    for (const Particle& p : e->particles) {
        EXPECT_EQ(p.continuous, 1);
    }
    Emitter::stop(e.get());
    Emitter::update(e.get(), 0.125f);
    EXPECT_EQ(Emitter::count(e.get()), 5);  // live ones run on, none are added
}

TEST(ParticleEmitter, EmitStopsAtEightHundred) {
    Emitter::Handle e = Emitter::create();
    // Capped at 800, the number of quads the index list covers. Serials are used up only by
    // particles really made, so the next is 801.
    Emitter::emit(e.get(), 1000);
    EXPECT_EQ(Emitter::count(e.get()), 800);
    Emitter::emit(e.get(), 5);
    EXPECT_EQ(Emitter::count(e.get()), 800);
    EXPECT_EQ(Emitter::nextSerial(e.get()), 801u);
    EXPECT_EQ(e->particles[0].continuous, 0);
    Emitter::Handle other = Emitter::create();
    Emitter::emit(other.get(), 0);
    Emitter::emit(other.get(), -4);
    EXPECT_EQ(Emitter::count(other.get()), 0);
}

TEST(ParticleEmitter, SpawnedParticlesFillTheCone) {
    Emitter::Handle e = Emitter::create();
    Emitter::configure(e.get(), 0, 0.1f, Vec3(1, 2, 3), Vec3(2, -4, 6), 0.25f, 10.0f);
    const Vec3 axis(2, -4, 6);
    const float speed = axis.length();
    EXPECT_NEAR(e->speed, speed, 1e-5f);
    Emitter::emit(e.get(), 400);
    float widest = 0.0f;
    for (const Particle& p : e->particles) {
        EXPECT_EQ(p.position.z, 3.0f);
        const float s = p.velocity.length();
        EXPECT_GE(s, 0.5f * speed - 1e-4f);
        EXPECT_LE(s, 1.0f * speed + 1e-4f);
        widest = std::fmax(widest, angleBetween(p.velocity, axis));
    }
    EXPECT_LE(widest, 0.25f * kPi + 1e-4f);
    // The angle from the axis is drawn evenly from 0 to 45 degrees, so about one spark in five
    // lies beyond 36. With 400 sparks this needs no seed.
    EXPECT_GT(widest, 0.2f * kPi);  // the cone is used to its edge
}

TEST(ParticleEmitter, DirectionAlongMinusZ) {
    Emitter::Handle e = Emitter::create();
    // Opposite to +z the cross product with that axis is zero, so it gives no axis to turn about.
    // The expected basis has -1 at [1][1] and [2][2], like a half turn about x.
    Emitter::setDirection(e.get(), Vec3(0, 0, -2));
    EXPECT_EQ(e->speed, 2.0f);
    EXPECT_EQ(e->basis[1][1], -1.0f);
    EXPECT_EQ(e->basis[2][2], -1.0f);
    Emitter::emit(e.get(), 100);
    for (const Particle& p : e->particles) {
        EXPECT_LE(angleBetween(p.velocity, Vec3(0, 0, -1)), 0.5236f * kPi + 1e-4f);
    }
}

TEST(ParticleEmitter, ZeroDirectionGivesNoSpeed) {
    Emitter::Handle e = Emitter::create();
    // Normalizing a zero vector would divide by zero. NaN equals nothing, so the velocity check
    // below would fail on it.
    Emitter::setDirection(e.get(), Vec3());
    EXPECT_EQ(e->speed, 0.0f);
    Emitter::emit(e.get(), 3);
    for (const Particle& p : e->particles) {
        EXPECT_EQ(p.velocity.lengthSquared(), 0.0f);
    }
}

TEST(ParticleEmitter, FirstSparkFromSeedOne) {
    // Seeding has to come before emit. One spark takes three draws in this order: 41 for the turn
    // about the axis, 18467 for the angle from it, 6334 for the speed.
    seedRandom(1);
    Emitter::Handle e = Emitter::create();  // speed 5 along +y
    Emitter::emit(e.get(), 1);
    const float phi = 41.0f / 32767.0f * 3.1415925f * 2.0f;
    const float theta = 18467.0f / 32767.0f * 3.1415925f * 0.5235987f;
    // 65534 is twice 32767, so the factor runs from 0.5 to 1. Here 0.0967 + 0.5 gives a speed of
    // about 2.98.
    const float s = (6334.0f / 65534.0f + 0.5f) * 5.0f;
    const Particle& p = e->particles[0];
    EXPECT_NEAR(p.velocity.y, std::cos(theta) * s, 1e-5f);
    EXPECT_NEAR(p.velocity.x, -std::cos(phi) * std::sin(theta) * s, 1e-5f);
    EXPECT_NEAR(p.velocity.z, std::sin(phi) * std::sin(theta) * s, 1e-5f);
    EXPECT_EQ(p.serial, 1u);
    EXPECT_EQ(p.color[2], 0.1f);
    EXPECT_EQ(p.colorTo[0], 1.0f);
}

TEST(ParticleEmitter, ConfigureByKind) {
    gl::Texture texture;
    gl::Texture* list[] = {&texture};
    Emitter::Handle e = Emitter::create();
    Emitter::setTextures(e.get(), list, 1);
    Emitter::emit(e.get(), 2);
    Emitter::start(e.get());
    // Changing the kind sets the collision mode and both colours and stops emission, but keeps
    // live particles and textures. A mode or colour chosen by hand must therefore be set after
    // configure.
    Emitter::configure(e.get(), 1, 0.2f, Vec3(), Vec3(0, 1, 0), 0.1f, 5.0f);
    EXPECT_EQ(e->collision, 2);
    EXPECT_EQ(e->baseColor[0], 0.7f);
    EXPECT_EQ(e->fadeColor[0], 0.6f);
    EXPECT_FALSE(e->active);
    EXPECT_EQ(Emitter::count(e.get()), 2);
    EXPECT_EQ(e->textures[0], &texture);
    Emitter::configure(e.get(), 0, 0.2f, Vec3(), Vec3(0, 1, 0), 0.1f, 5.0f);
    EXPECT_EQ(e->collision, 0);
    EXPECT_EQ(e->baseColor[2], 0.4f);
    EXPECT_EQ(e->fadeColor[1], 0.6f);
}

TEST(ParticleEmitter, Setters) {
    Emitter::Handle e = Emitter::create();
    Emitter::setColor(e.get(), 0xFF8000);
    EXPECT_EQ(e->baseColor[0], 1.0f);
    EXPECT_EQ(e->baseColor[1], 128.0f / 255.0f);
    EXPECT_EQ(e->baseColor[2], 0.0f);
    Emitter::setFadeColor(e.get(), 0x0000FF);
    EXPECT_EQ(e->fadeColor[2], 1.0f);
    // A life of zero would have an infinite inverse; it is held at 1000000, a flight of one
    // microsecond.
    Emitter::setLife(e.get(), 0.0f);
    EXPECT_EQ(e->particleLifeInverse, 1000000.0f);
    Emitter::setSparkLife(e.get(), 0.25f);
    EXPECT_EQ(e->sparkLifeInverse, 4.0f);

    gl::Texture a, b, c;
    gl::Texture* list[] = {&a, &b, &c};
    Emitter::setTextures(e.get(), list, 2);
    EXPECT_EQ(e->materials[0].texture, &a);
    EXPECT_EQ(e->materials[1].texture, &b);
    EXPECT_EQ(e->textures[2], nullptr);
    // The count of 5 is cut to the three slots. list has only three entries, so reading on would
    // leave the array.
    Emitter::setTextures(e.get(), list, 5);
    EXPECT_EQ(e->textures[2], &c);
    Emitter::setTextures(e.get(), list, 0);
    EXPECT_EQ(e->materials[0].texture, nullptr);
    EXPECT_EQ(e->textures[1], nullptr);
}

TEST(ParticleEmitter, ExpireFromMarksLaterSerials) {
    Emitter::Handle e = Emitter::create();
    Emitter::emit(e.get(), 4);
    Emitter::expireFrom(e.get(), 3);
    EXPECT_EQ(e->particles[1].expired, 0);
    EXPECT_EQ(e->particles[2].expired, 1);
    EXPECT_EQ(e->particles[3].expired, 1);
    // The mark alone removes nothing; draw hands it on in the blood drop flags.
    Emitter::update(e.get(), 0.01f);
    EXPECT_EQ(Emitter::count(e.get()), 4);
}

TEST(ParticleEmitter, NoFloorFadesToBlackAfterTheFlight) {
    Emitter::Handle e = Emitter::create();
    Emitter::setLife(e.get(), 0.0f);
    e->particles.push_back(flying(Vec3(0, 0.5f, 0), Vec3(0, -10, 0)));
    Emitter::update(e.get(), 0.1f);
    ASSERT_EQ(Emitter::count(e.get()), 1);
    const Particle& p = e->particles[0];
    EXPECT_EQ(p.stage, 1);
    EXPECT_EQ(p.life, 1.0f);
    // The flight's fade colour has 0.25 in green, so 0.5 shows that the new fade starts where the
    // colour stood.
    EXPECT_EQ(p.colorFrom[1], 0.5f);  // from its current colour
    EXPECT_EQ(p.colorTo[0], 0.0f);
    EXPECT_LT(p.position.y, 0.0f);    // through the floor
    Emitter::update(e.get(), 0.1f);  // half the spark life of 0.2 s
    EXPECT_NEAR(e->particles[0].color[0], 0.5f, 1e-5f);
    EXPECT_NEAR(e->particles[0].velocity.y, -10.0f - 0.981f - 0.5f, 1e-4f);  // spark gravity 5
    // 0.11 x 5 = 0.55 is more than the 0.5 of life left. A step of 0.1 would hang on rounding at
    // zero.
    Emitter::update(e.get(), 0.11f);
    EXPECT_EQ(Emitter::count(e.get()), 0);
}

TEST(ParticleEmitter, InelasticSparkLandingSplashes) {
    seedRandom(1);
    Emitter::Handle e = Emitter::create();
    Emitter::setMode(e.get(), 2);
    const float dt = 0.125f;
    // One step of gravity is added in advance, so that the spark meets the floor at (3, -4), a
    // speed of 5.
    e->particles.push_back(flying(Vec3(0, 0.1f, 0), Vec3(3, -4.0f + dt * 9.81f, 0)));
    Emitter::update(e.get(), dt);
    ASSERT_EQ(Emitter::count(e.get()), 4);
    const Particle& p = e->particles[0];
    EXPECT_EQ(p.stage, 1);
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_EQ(p.velocity.x, 3.0f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    // Landing starts the new fade from colorTo, unlike the end of a flight, which starts from the
    // current colour.
    EXPECT_EQ(p.colorFrom[0], 0.5f);  // its fade colour
    EXPECT_EQ(p.colorTo[0], 0.0f);
    // Each child takes two draws and none for speed, hence the pairs. Only the second counts
    // below: hypot joins x and z, so the turn about the axis drops out.
    const int draws[3][2] = {{41, 18467}, {6334, 26500}, {19169, 15724}};
    for (int i = 0; i < 3; ++i) {
        const Particle& child = e->particles[1 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(child.stage, 1);
        EXPECT_EQ(child.life, 1.0f);  // not stepped in the update that made it
        EXPECT_EQ(child.position.x, p.position.x);
        EXPECT_EQ(child.velocity.y, 0.0f);
        EXPECT_EQ(child.colorFrom[0], 0.5f);
        EXPECT_EQ(child.colorTo[1], 0.0f);
        EXPECT_EQ(child.serial, uint32_t(1 + i));
        // Unlike in emission there is no factor of pi, so the cone is 0.5235987 radians, 30
        // degrees. The first child's 18467 gives 0.295, and 2.5 x sin(0.295) is about 0.727.
        const float theta = float(draws[i][1]) / 32767.0f * 0.5235987f;
        const float horizontal = std::hypot(child.velocity.x, child.velocity.z);
        EXPECT_NEAR(horizontal, 2.5f * std::sin(theta), 1e-4f);
    }
}

TEST(ParticleEmitter, InelasticSparkSkidsOnTheFloor) {
    Emitter::Handle e = Emitter::create();
    Emitter::setMode(e.get(), 2);
    Particle p = flying(Vec3(0, 0, 0), Vec3(1, 0, 2));
    // Already at stage 1 and on the floor, so this checks sliding, not landing: both horizontal
    // parts shrink by 0.8 and the heading stays.
    p.stage = 1;
    e->particles.push_back(p);
    Emitter::update(e.get(), 0.01f);
    EXPECT_NEAR(e->particles[0].velocity.x, 0.8f, 1e-6f);
    EXPECT_NEAR(e->particles[0].velocity.z, 1.6f, 1e-6f);
    EXPECT_EQ(e->particles[0].position.y, 0.0f);
}

TEST(ParticleEmitter, InelasticBloodStopsDead) {
    Emitter::Handle e = Emitter::create();
    // Kind 1 brings collision mode 2 with it, so setMode is not needed. Unlike a spark landing in
    // that mode, blood loses its sideways speed too.
    Emitter::configure(e.get(), 1, 0.05f, Vec3(), Vec3(0, 1, 0), 0.5f, 10.0f);
    Emitter::setPlaneOffset(e.get(), 0.25f);
    e->particles.push_back(flying(Vec3(0, 0.3f, 0), Vec3(2, -3, 1)));
    Emitter::update(e.get(), 0.1f);
    ASSERT_EQ(Emitter::count(e.get()), 1);  // no splash
    const Particle& p = e->particles[0];
    EXPECT_EQ(p.stage, 1);
    EXPECT_EQ(p.position.y, 0.25f);
    EXPECT_EQ(p.velocity.lengthSquared(), 0.0f);
    render::RenderWorld world;
    Emitter::draw(e.get(), world);
    ASSERT_EQ(world.bloodDrops.size(), 1u);
    EXPECT_EQ(world.bloodDrops[0].flags[0], 1);  // settled
    EXPECT_EQ(world.bloodDrops[0].plane, 0.25f);
}

TEST(ParticleEmitter, ElasticLandingBouncesWithFallingChildren) {
    seedRandom(7);
    Emitter::Handle e = Emitter::create();
    Emitter::setMode(e.get(), 1);
    e->particles.push_back(flying(Vec3(0, 0.05f, 0), Vec3(5, -10, 0)));
    Emitter::update(e.get(), 0.01f);
    ASSERT_EQ(Emitter::count(e.get()), 4);
    const Particle& p = e->particles[0];
    EXPECT_EQ(p.position.y, 0.0f);
    // The bounce keeps a fifth of the speed: 5 becomes 1 sideways, and the fall of 10.0981,
    // gravity included, becomes about 2.02 upwards.
    EXPECT_NEAR(p.velocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, 0.2f * (10.0f + 0.0981f), 1e-5f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_LT(e->particles[i].velocity.y, 0.0f);  // downward, to bounce at their next step
        EXPECT_EQ(e->particles[i].stage, 1);
    }
    // The children start on the floor, so a step downwards crosses it and has to turn them back
    // up.
    Emitter::update(e.get(), 0.01f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(e->particles[i].position.y, 0.0f);
        EXPECT_GT(e->particles[i].velocity.y, 0.0f);
    }
}

TEST(ParticleEmitter, UpdateKeepsOrderAndPutsChildrenLast) {
    Emitter::Handle e = Emitter::create();
    Emitter::setMode(e.get(), 2);
    Particle dying = flying(Vec3(0, 5, 0), Vec3());
    dying.stage = 1;
    // One step takes 0.1 x 5 = 0.5 from the life of a stage 1 particle, so 0.01 is used up at
    // once.
    dying.life = 0.01f;
    dying.serial = 1;
    Particle lander = flying(Vec3(0, 0.01f, 0), Vec3(1, -1, 0));
    lander.serial = 2;
    Particle high = flying(Vec3(0, 5, 0), Vec3());
    high.serial = 3;
    e->particles = {dying, lander, high};
    // The serials above were written by hand; moving the counter to 10 makes the splash children
    // 10, 11 and 12.
    e->serialNext = 10;
    Emitter::update(e.get(), 0.1f);
    ASSERT_EQ(Emitter::count(e.get()), 5);
    const uint32_t serials[] = {2, 3, 10, 11, 12};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e->particles[i].serial, serials[i]);
    }
}

TEST(ParticleEmitter, FastSparksDrawInTwoBatches) {
    Emitter::Handle e = Emitter::create();
    Emitter::setDirection(e.get(), Vec3(0, 50, 0));  // every spark faster than 20.25
    // The slowest spark flies at 25, so each has 8 quads, or 32 vertices. A hundred of them use up
    // the whole index list, and the 101st opens a second batch.
    Emitter::emit(e.get(), 101);
    render::RenderWorld world;
    Emitter::draw(e.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 2u);
    EXPECT_EQ(world.drawRecords[0].vertexCount, 3200);
    EXPECT_EQ(world.drawRecords[0].indexCount, 4800);
    EXPECT_EQ(world.drawRecords[1].vertexCount, 32);
    EXPECT_EQ(world.drawRecords[1].indexCount, 48);
    // Indices start again at 0 in the second batch, so its vertex pointer moves on instead. Both
    // pointers lead into the emitter's own buffers, which must stay unchanged while the records
    // are in use.
    EXPECT_EQ(world.drawRecords[1].vertices, e->vertices.data() + 3200);
    for (const render::DrawRecord& record : world.drawRecords) {
        EXPECT_EQ(record.material, &e->materials[0]);
        EXPECT_EQ(record.indices, e->indices.data());
        EXPECT_EQ(record.order, 5);
        EXPECT_EQ(record.pass, 2);
        EXPECT_EQ(record.depthOverride, -1.0f);
    }
    EXPECT_TRUE(world.bloodDrops.empty());
}

TEST(ParticleEmitter, StreakLengthBySpeed) {
    // The limits are the squares of 1, 2, 3, 3.5, 4 and 4.5. A speed exactly on a limit already
    // counts as the longer streak; these values are exact in binary, so rounding plays no part.
    const struct {
        float speed;
        int quads;
    } cases[] = {{0.5f, 2}, {1.0f, 3}, {3.9f, 3}, {4.0f, 4}, {9.0f, 5}, {12.25f, 6},
                 {16.0f, 7}, {20.0f, 7}, {20.25f, 8}, {100.0f, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Emitter::Handle e = Emitter::create();
        e->particles.push_back(flying(Vec3(), Vec3(c.speed, 0, 0)));
        render::RenderWorld world;
        Emitter::draw(e.get(), world);
        ASSERT_EQ(world.drawRecords.size(), 1u);
        EXPECT_EQ(world.drawRecords[0].vertexCount, 4 * c.quads);
    }
}

TEST(ParticleEmitter, StreakGeometryFacesTheCamera) {
    Emitter::Handle e = Emitter::create();
    Particle p = flying(Vec3(1, 2, 3), Vec3(0, 3, 0));  // 3 quads
    // Out of range on purpose: 1.5 is cut to FF and -1 to 00, while 0.5 x 255 = 127.5 loses its
    // fraction and becomes 7F. Alpha is the top byte, then red, green and blue.
    p.color[0] = 1.5f;
    p.color[1] = 0.5f;
    p.color[2] = -1.0f;
    e->particles.push_back(p);
    render::RenderWorld world;
    world.view = Mat4::lookAt(Vec3(1, 2, -10), Vec3(1, 2, 0), Vec3(0, 1, 0));
    Emitter::draw(e.get(), world);
    ASSERT_EQ(e->vertices.size(), 12u);
    const float a = 0.05f;
    // Speed and quad count are both 3 and cancel out, which leaves 0.02: the centres stand at y =
    // 2, 1.98 and 1.96.
    const float step = 0.02f / 3.0f * 3.0f;  // the centre moves back along the velocity
    for (int j = 0; j < 3; ++j) {
        const render::DrawVertex* q = &e->vertices[4 * j];
        const float cy = 2.0f - float(j) * step;
        EXPECT_NEAR(q[0].x, 1.0f - a, 1e-5f);
        EXPECT_NEAR(q[0].y, cy + a, 1e-5f);
        EXPECT_NEAR(q[1].y, cy - a, 1e-5f);
        EXPECT_NEAR(q[2].x, 1.0f + a, 1e-5f);
        EXPECT_NEAR(q[3].y, cy + a, 1e-5f);
        EXPECT_EQ(q[0].color, 0xFFFF7F00u);
        EXPECT_EQ(q[1].u, 1.0f);
        EXPECT_EQ(q[2].v, 1.0f);
        EXPECT_EQ(q[3].u, 0.0f);
    }
}

TEST(ParticleEmitter, BloodDrawsQuadsAndDrops) {
    Emitter::Handle e = Emitter::create();
    Emitter::configure(e.get(), 1, 0.05f, Vec3(0, 1, 0), Vec3(0, 2, 0), 0.5f, 10.0f);
    Emitter::setPlaneOffset(e.get(), -0.5f);
    // At these speeds a spark would have three quads; blood has one, so ten particles make 40
    // vertices. Serials are 1 to 10, and expireFrom marks the last two.
    Emitter::emit(e.get(), 10);
    Emitter::expireFrom(e.get(), 9);
    render::RenderWorld world;
    Emitter::draw(e.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 1u);
    EXPECT_EQ(world.drawRecords[0].vertexCount, 40);
    EXPECT_EQ(world.drawRecords[0].material, &e->materials[1]);
    EXPECT_EQ(world.drawRecords[0].order, 9);
    ASSERT_EQ(world.bloodDrops.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const render::BloodDrop& drop = world.bloodDrops[i];
        EXPECT_EQ(drop.emitter, e.get());
        EXPECT_EQ(drop.serial, uint32_t(i + 1));
        EXPECT_EQ(drop.plane, -0.5f);
        EXPECT_EQ(drop.velocity.y, e->particles[i].velocity.y);
        EXPECT_EQ(drop.flags[0], 0);
        EXPECT_EQ(drop.flags[1], i >= 8 ? 1 : 0);
        EXPECT_EQ(drop.flags[2], 0);
    }
}

TEST(ParticleEmitter, OtherBloodKindsDrawWithoutDrops) {
    Emitter::Handle e = Emitter::create();
    // Kind 2 shares the blood material and the single quad per particle with kind 1, but draws at
    // order 5 and reports no drops.
    Emitter::configure(e.get(), 2, 0.05f, Vec3(), Vec3(0, 2, 0), 0.5f, 10.0f);
    Emitter::emit(e.get(), 3);
    render::RenderWorld world;
    Emitter::draw(e.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 1u);
    EXPECT_EQ(world.drawRecords[0].vertexCount, 12);
    EXPECT_EQ(world.drawRecords[0].material, &e->materials[1]);
    EXPECT_EQ(world.drawRecords[0].order, 5);
    EXPECT_TRUE(world.bloodDrops.empty());
}

TEST(ParticleEmitter, EmptyEmitterDrawsNothing) {
    Emitter::Handle e = Emitter::create();
    render::RenderWorld world;
    Emitter::draw(e.get(), world);
    EXPECT_TRUE(world.drawRecords.empty());
}

}  // namespace
}  // namespace vexa::fx
