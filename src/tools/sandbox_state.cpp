/*
 * Shows one scene and one controllable character without any game rules. enter loads both models
 * and must run before update or render, which use them unchecked. Each update picks the clip from
 * the input, moves the hero, then poses it, so a new clip and a new place show in the same frame;
 * render only reads that state and fills the render world with camera, fog, light, models and
 * text.
 */
#include "tools/sandbox_state.h"

#include "core/assets/assets.h"
#include "core/math/mat4.h"
#include "core/settings/settings.h"
#include "core/window/window.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

constexpr int kEscape = 41;          // SDL scancode
constexpr float kStepLength = 0.026f;  // units a 0.0125 s step
// The eye sits behind the hero on the -z side, so pressing up, which adds to z, walks away from
// the camera.
const Vec3 kEyeOffset{0.0f, 4.5f, -7.0f};

// Translation to position times the turn about +y by heading (column-major).
Mat4 heroPlacement(const Vec3& position, float heading) {
    Mat4 m;
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    // At a heading of pi/2, c is 0 and s is 1, so the model's +z axis turns to +x. This matches
    // the atan2(x, z) in update; the two must change together.
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    m[12] = position.x;
    m[13] = position.y;
    m[14] = position.z;
    return m;
}

}  // namespace

SandboxState::SandboxState() = default;
SandboxState::~SandboxState() = default;

std::string SandboxState::animationName() const {
    if (!heroModel_ || animation_ < 0 || size_t(animation_) >= heroModel_->animations.size()) {
        return std::string();
    }
    return heroModel_->animations[size_t(animation_)].name;
}

void SandboxState::enter(GameContext& context) {
    gl::TextureCache& textures = *context.textures;
    mapModel_ = std::make_unique<scene::Model>();
    mapModel_->load(context.assets->modelPath("stages", "stage1.mme"), textures);
    mapPose_ = mapModel_->restPose();
    // The map never moves, so its matrices are worked out once here, at the identity placement,
    // and reused by each render.
    mapModel_->worldMatrices(mapPose_, Mat4());

    heroModel_ = std::make_unique<scene::Model>();
    heroModel_->load(context.assets->modelPath("characters", "max.skn"), textures);
    heroPose_ = heroModel_->restPose();
    heroModel_->worldMatrices(heroPose_, heroPlacement(position_, heading_));
    // A model without "guard" starts on clip 0. With no clips at all the index is still 0, which
    // poseHero and animationName check against the list size.
    animation_ = std::max(0, heroModel_->findAnimation("guard"));

    font_.init(textures.get("text1.tga"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ.:,;'?!0123456789", 1.0f, 1.0f, 0.0f, 0.0f, 14.0f,
               17.0f, 128.0f, 128.0f);
    context.audio->playMusic(context.assets->musicPath("waiting.mp3"), true);
}

void SandboxState::exit(GameContext& context) {
    context.audio->stopMusic();
}

void SandboxState::chooseAnimation(const PlayerInput& input) {
    // Opposite directions held together cancel out and count as standing still. Below, a kick wins
    // over a punch and a punch over walking.
    const bool moving = input.right != input.left || input.up != input.down;
    const char* wanted = input.kick ? "runkick" : input.punch ? "combo1" : moving ? "walk" : "guard";
    const int found = heroModel_->findAnimation(wanted);
    // The clock restarts only on a change of clip; restarting while a button is held would freeze
    // the clip at its start. A clip the model lacks leaves the current one playing.
    if (found >= 0 && found != animation_) {
        animation_ = found;
        animationTime_ = 0.0f;
    }
}

void SandboxState::update(GameContext& context, float dt, float k) {
    const PlayerInput& input = context.input->playerInputs[0];
    chooseAnimation(input);
    const float dx = float(input.right) - float(input.left);
    const float dz = float(input.up) - float(input.down);
    // With no net direction the hero keeps its last heading, and a zero vector is never
    // normalized. Normalizing makes a diagonal about 0.707 on each axis, so it is no faster than a
    // straight walk.
    if (dx != 0.0f || dz != 0.0f) {
        const Vec3 direction = Vec3{dx, 0.0f, dz}.normalized();
        position_.x += direction.x * k * kStepLength;
        position_.z += direction.z * k * kStepLength;
        heading_ = std::atan2(direction.x, direction.z);
    }
    // Comes after the move because poseHero builds the world matrices from position_ and heading_.
    poseHero(dt);
    if (context.input->keyPressed(kEscape)) {
        context.quit = true;
    }
}

// A hero model without animations stands in its rest pose.
void SandboxState::poseHero(float dt) {
    if (size_t(animation_) < heroModel_->animations.size()) {
        const scene::Animation& clip = heroModel_->animations[size_t(animation_)];
        animationTime_ += dt;
        // fmod keeps the time past the end, so 1.05 s into a 1 s clip continues at 0.05 s, and a
        // long dt may skip several rounds. The duration test keeps a zero-length clip from
        // dividing by zero.
        if (clip.duration > 0.0f && animationTime_ > clip.duration) {
            animationTime_ = std::fmod(animationTime_, clip.duration);
        }
        heroModel_->sample(clip, animationTime_, heroPose_);
    }
    // Runs without a clip too, so a hero in its rest pose still follows the movement.
    heroModel_->worldMatrices(heroPose_, heroPlacement(position_, heading_));
}

void SandboxState::render(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    const Vec3 eye = position_ + kEyeOffset;
    const Vec3 target = position_ + Vec3{0.0f, 1.0f, 0.0f};
    // The ratio is height over width: 0.75 for 4:3, or 0.5625 for a 1920x1080 drawable in
    // widescreen. The max calls keep a drawable of zero size from giving a zero ratio or a
    // division by zero.
    float heightOverWidth = 0.75f;
    if (context.settings->widescreen && context.window != nullptr) {
        heightOverWidth = float(std::max(1, context.window->drawableHeight)) / float(std::max(1, context.window->drawableWidth));
    }
    world.view = Mat4::lookAt(eye, target, Vec3{0.0f, 1.0f, 0.0f});
    world.projection = Mat4::perspective(0.785f, heightOverWidth, 0.5f, 200.0f);
    world.cameraPos = eye;

    // Clears all components, then sets the last to 1 for opaque black.
    std::fill(std::begin(world.clearColor), std::end(world.clearColor), 0.0f);
    world.clearColor[3] = 1.0f;
    world.ambient = Vec3{0.25f, 0.25f, 0.25f};
    world.fogEnabled = true;
    world.fogColor = Vec3{0.05f, 0.05f, 0.08f};
    world.fogStart = 10.0f;
    world.fogEnd = 45.0f;
    render::Light light;
    light.direction = Vec3{-0.1f, -0.3f, -1.0f}.normalized();
    // The light is added to those already in the list; nothing here empties it.
    world.lights.push_back(light);

    mapModel_->submit(world, mapPose_, 1.0f);
    heroModel_->submit(world, heroPose_, 1.0f);
    font_.draw(world, "THE VEXA", 20.0f, 40.0f, 2.0f, 0xFFFFFFFFu, 0, 1.0f, 1.0f);
    font_.draw(world, animationName(), 20.0f, 70.0f, 1.0f, 0xFFC0C0C0u, 0, 1.0f, 1.0f);
}

}  // namespace vexa
