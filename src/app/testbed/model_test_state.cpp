#include "app/testbed/model_test_state.h"

#include "core/base/log.h"
#include "state/game_context.h"
#include "core/window/window.h"
#include "core/assets/assets.h"
#include "models/model_data.h"
#include "render/render_world.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace vexa::testbed {
namespace {

std::filesystem::path modelFile(const Assets& assets, const std::string& group, const std::string& name) {
    // The asset index gives the binary file for a name with or without ".glb"; a text model is
    // asked for by its own extension.
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::filesystem::path file = assets.modelPath(group, name);
    return extension == ".gltf" ? file.replace_extension(".gltf") : file;
}

// Asks for the model ahead when the state begins and takes it in the first update (waiting for
// the loader when it is not done yet; parsed here without a loader), then draws it at rest under
// one light; or, given an animation and a time, posed by that animation at that time.
class ModelState : public GameState {
public:
    ModelState(std::string group, std::string model, std::string animation, float time)
        : group_(std::move(group)), model_(std::move(model)), animation_(std::move(animation)), time_(time) {}

    const char* name() const override { return "test:model"; }
    void enter(GameContext& context) override {
        path_ = modelFile(*context.assets, group_, model_);
        scene::Model::prefetch(path_, *context.textures);
    }
    void exit(GameContext&) override { shown_.reset(); }
    void update(GameContext& context, float, float) override {
        if (tried_) {
            return;
        }
        tried_ = true;
        auto model = std::make_unique<scene::Model>();
        if (!model->load(path_, *context.textures)) {
            logWarn("test:model: {}/{} did not load", group_, model_);
            context.exitCode = 1;  // so that a script can tell
            return;
        }
        pose_ = model->restPose();
        if (!animation_.empty()) {
            const int a = model->findAnimation(animation_);
            if (a < 0) {
                logWarn("test:model: {}/{} has no animation {}", group_, model_, animation_);
            } else {
                model->sample(model->animations[size_t(a)], time_, pose_);
            }
        }
        model->worldMatrices(pose_, Mat4());
        lo_ = model->boundsMin;
        hi_ = model->boundsMax;
        if (!animation_.empty()) {
            framePose(*model);
        }
        shown_ = std::move(model);
    }
    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColorEnabled = true;
        world.clearColor[0] = 0.1f;
        world.clearColor[1] = 0.1f;
        world.clearColor[2] = 0.15f;
        world.clearColor[3] = 1.0f;
        if (!shown_) {
            return;
        }
        frame(context, world);
        shown_->submit(world, pose_, 1.0f);
    }

private:
    // A camera a little above the model, in front of it (looking along +z) and a little to its
    // side, so that a limb thrown forward shows its length; it sees all of the model.
    void frame(GameContext& context, render::RenderWorld& world) const {
        Vec3 lo = lo_;
        Vec3 hi = hi_;
        if (lo.x > hi.x) {
            lo = {-1, -1, -1};
            hi = {1, 1, 1};
        }
        const Vec3 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        const float radius = std::max((hi - lo).length() / 2, 0.01f);
        const Vec3 eye{centre.x + radius * 1.6f, centre.y + radius * 0.8f, centre.z - radius * 2.5f};
        const int width = std::max(context.window ? context.window->drawableWidth : 1, 1);
        const int height = std::max(context.window ? context.window->drawableHeight : 1, 1);
        world.view = Mat4::lookAt(eye, centre, {0, 1, 0});
        world.projection = Mat4::perspective(0.8f, float(height) / float(width), radius * 0.1f, radius * 10.0f);
        world.cameraPos = eye;
        world.ambient = {0.4f, 0.4f, 0.4f};
        world.lights.clear();
        render::Light light;
        light.type = 3;
        light.direction = Vec3{0.3f, -0.6f, 1.0f}.normalized();
        world.lights.push_back(light);
    }

    // A posed model is framed by the boxes of the vertices that follow each joint, carried by
    // the pose (a clip may lift its root a metre or carry it forward).
    void framePose(const scene::Model& model) {
        if (model.jointBoxes.empty()) {
            return;
        }
        lo_ = {1e9f, 1e9f, 1e9f};
        hi_ = {-1e9f, -1e9f, -1e9f};
        for (const scene::JointBox& box : model.jointBoxes) {
            if (box.node < 0 || size_t(box.node) >= pose_.world.size()) {
                continue;
            }
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 local{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                 corner & 4 ? box.max.z : box.min.z};
                const Vec3 p = pose_.world[size_t(box.node)].transformPoint(local);
                lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y), std::min(lo_.z, p.z)};
                hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y), std::max(hi_.z, p.z)};
            }
        }
    }

    std::string group_;                       // the model group folder
    std::string model_;                       // the model's name in it
    std::string animation_;                   // posed by this animation; empty: the rest pose
    float time_ = 0.0f;                       // at this time of it, seconds
    std::filesystem::path path_;              // the file the asset index gives
    bool tried_ = false;                      // the load was made (successful or not)
    std::unique_ptr<scene::Model> shown_;  // the drawable model, once loaded
    scene::Pose pose_;                        // its rest pose with world matrices
    Vec3 lo_, hi_;                            // the box the camera frames
};

}  // namespace

std::unique_ptr<GameState> makeModelTestState(const std::string& name) {
    const std::string prefix = "test:model:";
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return nullptr;
    }
    std::string rest = name.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size()) {
        return nullptr;
    }
    // "<group>/<name>:<animation>:<seconds>" poses the model.
    std::string animation;
    float time = 0.0f;
    const size_t colon = rest.find(':', slash);
    if (colon != std::string::npos) {
        const std::string pose = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
        const size_t at = pose.find(':');
        animation = pose.substr(0, at);
        if (at != std::string::npos) {
            time = std::strtof(pose.c_str() + at + 1, nullptr);
        }
        if (animation.empty() || slash + 1 == rest.size()) {
            return nullptr;
        }
    }
    return std::make_unique<ModelState>(rest.substr(0, slash), rest.substr(slash + 1), animation, time);
}

}  // namespace vexa::testbed
