// Drawing the hints: the signs' sprites, the GO sign on the screen and the guide arrows.
#include "gameplay/objects/stage_hints.h"

#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// The quads added since first all take the depth.
void setDepth(render::RenderWorld& world, size_t first, float depth) {
    // first is the size of world.quads taken before adding; an index stays valid when push_back
    // moves the array.
    for (size_t i = first; i < world.quads.size(); ++i) {
        world.quads[i].anchor = depth;
    }
}

// The vertical centre is fixed at 94, so a half height of 40 spans 54 to 134. The whole texture is
// used.
void addCentredQuad(render::RenderWorld& world, gl::Texture* texture, float x, float halfWidth, float halfHeight,
                    float alpha, uint8_t blend) {
    render::Quad2D quad;
    render::makeQuad(quad, texture, {x - halfWidth, 94.0f - halfHeight}, {x + halfWidth, 94.0f + halfHeight},
                     {0.0f, 0.0f}, {1.0f, 1.0f}, render::packColor(1, 1, 1, alpha), blend);
    world.quads.push_back(quad);
}

}  // namespace

void StageHints::draw(render::RenderWorld& world) {
    int goCount = 0;
    bool goVisible = false;
    for (int i = 0; i < kSlots; ++i) {
        const Sign& s = signs[i];
        if (goOnScreen && s.active && s.kind == 0) {
            // Signs in the dark half of their blink count too; otherwise two GO signs blinking out
            // of step would make the layout jump between the middle and the sides.
            ++goCount;
            goVisible = goVisible || s.visible;
        } else if (s.active && s.visible) {
            fx::SpriteSet::draw(signSprites[i].get(), world);
        }
    }
    if (goCount > 0) {
        // Both textures are needed for the picture. It ignores goVisible and pulses instead of
        // blinking, while the panel fallback shows only when at least one GO sign is visible.
        const bool picture = goSign && goGlow;
        if (picture) {
            if (goCount == 1) {
                drawGoImage(world, 320.0f, 0.5f);
            } else {
                drawGoImage(world, 588.0f, 1.0f);
                drawGoImage(world, 52.0f, 0.0f);
            }
        } else if (goVisible) {
            if (goCount == 1) {
                // The panel takes its left edge where the picture takes its centre: 264 plus half
                // of 112 is the same 320.
                drawGoPanel(world, 264.0f, 0.5f);
            } else {
                drawGoPanel(world, 518.0f, 1.0f);
                drawGoPanel(world, 10.0f, 0.0f);
            }
        }
    }
    if (!arrowModel) {
        return;
    }
    const bool classic = binding.active();
    for (const Arrow& a : arrows) {
        if (!a.active || !a.visible) {
            continue;
        }
        const int node = arrowNodes[a.kind];
        if (classic) {
            // With the bound model active, an unmapped arrow is skipped and does not fall back to
            // arrowModel.
            const int mapped = node >= 0 && size_t(node) < binding.nodeMap.size() ? binding.nodeMap[size_t(node)] : -1;
            if (mapped >= 0) {
                submitArrow(world, *binding.model, mapped, binding.nodeMatrix(node, a.world),
                            arrowMaterials2001[a.kind], a.alpha);
            }
        } else if (node >= 0) {
            submitArrow(world, *arrowModel, node, a.world, arrowMaterials[a.kind], a.alpha);
        }
    }
}

void StageHints::submitArrow(render::RenderWorld& world, const scene::Model& model, int node, const Mat4& matrix,
                             const scene::Material& material, float alpha) {
    // node must be a valid index, as only the mesh is checked here; draw rules out negative ones.
    const int mesh = model.nodes[size_t(node)].mesh;
    if (mesh < 0 || size_t(mesh) >= model.meshes.size()) {
        return;
    }
    for (const scene::Primitive& prim : model.meshes[size_t(mesh)].primitives) {
        render::MeshInstance instance;
        // The instance keeps pointers to the primitive and the material, so both must outlive the
        // use of world.meshInstances. That is why the callers pass materials held as members, not
        // temporaries.
        instance.primitive = &prim;
        instance.material = &material;
        instance.world = matrix;
        instance.pass = 1;
        instance.alphaScale = alpha;
        instance.kind = 4;
        world.meshInstances.push_back(instance);
    }
}

void StageHints::drawGoImage(render::RenderWorld& world, float x, float depth) const {
    const float t = goClock;
    // b is the entrance, 0 to 1 over the first 0.25 s. c is the pulse, which holds at 1 until then
    // and swings between 1 and 0 every 0.6 s.
    const float b = std::clamp(4.0f * t, 0.0f, 1.0f);
    const float c = 0.5f + 0.5f * std::cos(std::max(0.0f, t - 0.25f) * 6.2832f / 0.6f);
    // The sign starts at 1.5 times its size and shrinks while b fades it in. At 0.125 s b is 0.5,
    // giving 1.125 * 1.02, about 1.15; afterwards the scale swings between 1.04 and 1.
    const float s = (1.5f - 0.5f * (1.0f - (1.0f - b) * (1.0f - b))) * (1.0f + 0.04f * b * c);
    const size_t first = world.quads.size();
    // The glow is a tenth larger than the sign, and its alpha moves between 0.55 and 1 once the
    // entrance is over.
    addCentredQuad(world, goGlow, x, 64.0f * s * 1.1f, 40.0f * s * 1.1f, (0.45f * c + 0.55f) * b, 4);
    addCentredQuad(world, goSign, x, 64.0f * s, 40.0f * s, b, 2);
    setDepth(world, first, depth);
}

void StageHints::drawGoPanel(render::RenderWorld& world, float x, float depth) const {
    const size_t first = world.quads.size();
    world.drawPanel(goPanel, x, 72.0f, x + 112.0f, 118.0f, 1.0f);
    const fx::SpriteFrame& go = frames[0];
    render::Quad2D quad;
    // The GO cell sits inside the 112 by 46 panel with margins of 8 at the sides and 4 above and
    // below.
    render::makeQuad(quad, go.texture, {x + 8.0f, 76.0f}, {x + 104.0f, 114.0f}, {go.vertices[0].u, go.vertices[0].v},
                     {go.vertices[2].u, go.vertices[2].v}, 0xFFFFFFFFu, 3);
    world.quads.push_back(quad);
    setDepth(world, first, depth);
}

bool preloadHudTextures(GameContext& context) {
    if (!context.gameplayChanges.goOnScreen) {
        return true;
    }
    if (!context.textures) {
        return false;
    }
    bool ready = true;
    for (const char* name : {"menu_ui.png", "go_sign.png", "go_sign_glow.png"}) {
        // prefetch stands left of && so that every texture is asked for, even after one has
        // reported not ready.
        ready = context.textures->prefetch(name) && ready;
    }
    return ready;
}

}  // namespace vexa::gameplay
