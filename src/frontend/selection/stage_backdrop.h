// A stage running as scenery behind the hero selection: loaded as a backdrop (no play, no
// sounds), stood at its first checkpoint, filmed from the menu's camera and drawn with a cull
// that drops what lies far away or outside the view.
#pragma once

#include "core/math/vec3.h"
#include "render/render_world.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexa {
class Assets;
struct GameContext;
}

namespace vexa::frontend {

class StageBackdrop {
public:
    virtual ~StageBackdrop() = default;
    // The menu's camera, placed into the stage's world.
    virtual void setCamera(const Vec3& eye, const Vec3& target) = 0;
    virtual void update(float dt) = 0;
    virtual void render(render::RenderWorld& world) = 0;
    // What a drawn frame from the last camera uses, for the pipeline's warm-up.
    virtual void preload(render::RenderWorld::Preload& out) = 0;
};

// Empty, with "stage backdrop: {} did not load", when the stage does not load.
std::unique_ptr<StageBackdrop> makeStageBackdrop(GameContext& context, const std::string& stage);
// Asks the loader ahead for everything the stage will need; true once all of it is ready.
bool prefetchStageBackdrop(GameContext& context, const std::string& stage);

// The models a stage's description names (its scene, its "x" model, its title), then the shared
// effect and pick-up models.
std::vector<std::filesystem::path> backdropModels(const Assets& assets, const nlohmann::json& description,
                                                  const std::string& stage);
// The list the first prefetch of a stage made (it never changes afterwards), or null.
const std::vector<std::filesystem::path>* prefetchedBackdropModels(const std::string& stage);

// Drops the mesh instances from first on that lie 80 units beyond their radius or outside the
// view cone; near, skinned and primitive-less instances always stay.
void cullBackdrop(render::RenderWorld& world, size_t first);

// Appends what the world's instances draw: every material, each primitive not yet listed.
struct PreloadCount {
    size_t materials = 0;
    size_t primitives = 0;
};
PreloadCount collectPreload(const render::RenderWorld& world, render::RenderWorld::Preload& out);

}  // namespace vexa::frontend
