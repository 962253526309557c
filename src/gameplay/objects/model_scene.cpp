// Drawing a model with its own camera into the second pass, and pacing its animation.
#include "gameplay/objects/model_scene.h"

#include "gameplay/objects/node_submit.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "render/stage_extension.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Whether the channel's key interval i to i + 1 moves anything.
bool intervalMoves(const scene::Channel& c, size_t i) {
    // Path 1 channels hold rotations in quatValues; every other path is read from vec3Values. The
    // value arrays are checked by their own size, so a channel with fewer values than key times
    // counts as still there.
    if (c.path == 1) {
        if (i + 1 >= c.quatValues.size()) {
            return false;
        }
        const Quat& a = c.quatValues[i];
        const Quat& b = c.quatValues[i + 1];
        // The absolute value is needed because q and -q are the same rotation. For unit
        // quaternions 0.9999 lets a turn of up to about 1.6 degrees pass as no movement.
        return std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) < 0.9999f;
    }
    return i + 1 < c.vec3Values.size() && (c.vec3Values[i + 1] - c.vec3Values[i]).length() > 1e-4f;
}

// How far the node still has to move in: over its translation channels, the largest share of
// the first moving key interval that lies after time; 0 when none moves.
float moveInValue(const scene::Animation& a, int node, float time) {
    float value = 0.0f;
    for (const scene::Channel& c : a.channels) {
        if (c.node != node || c.path != 0) {
            continue;
        }
        for (size_t i = 0; i + 1 < c.times.size(); ++i) {
            if (intervalMoves(c, i)) {
                // The floor keeps two keys at the same time from dividing by zero.
                const float span = std::max(1e-4f, c.times[i + 1] - c.times[i]);
                // With the moving interval from 1.0 to 2.0 s, time 1.25 gives 0.75; before 1.0 the
                // clamp holds it at 1, and from 2.0 on it is 0.
                value = std::max(value, std::clamp((c.times[i + 1] - time) / span, 0.0f, 1.0f));
                // Just the channel's first moving interval counts, so a later closing move does
                // not raise the value again.
                break;
            }
        }
    }
    return value;
}

// Undoes the fade setup of nodeMaterial: blending goes off and depth writes come back on. The
// texture factor stays opaque white from alpha 1, and alphaSource keeps the value set there.
scene::Material sceneMaterial(const scene::Model& model, int node) {
    scene::Material m = nodeMaterial(model, node, 1.0f);
    m.source = nullptr;
    m.lighting = true;
    m.fog = false;
    m.specularEnable = true;
    m.depthWrite = true;
    m.blend = 0;
    return m;
}

}  // namespace

// Without an animation the pose is used as the caller left it. The instances point into the model
// and into frameMaterials, so both must stay alive and unmoved until the frame has been drawn.
void drawModelScene(render::RenderWorld& world, const scene::Model& model, scene::Pose& pose, float time,
                    const Mat4& view, const Mat4& proj, FrameMaterials& frameMaterials, const KeyWarp* warp) {
    const scene::Animation* first = model.animations.empty() ? nullptr : &model.animations.front();
    if (first) {
        if (warp) {
            model.sampleWarped(*first, time, pose, warp);
        } else {
            model.sample(*first, time, pose);
        }
    }
    model.worldMatrices(pose, Mat4());
    world.secondView = view;
    world.secondProjection = proj;
    // The inverse of the view is the camera's own world matrix, whose translation is the eye
    // position.
    const Mat4 eye = view.inverse();
    world.secondCameraPos = {eye.m[12], eye.m[13], eye.m[14]};
    // Instances below this mark belong to the first pass and must stay there; those added after it
    // are this call's.
    const size_t mark = world.meshInstances.size();
    const bool paced = world.stageExtension != nullptr;
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const int meshIndex = model.nodes[n].mesh;
        if (meshIndex < 0 || size_t(meshIndex) >= model.meshes.size()) {
            continue;
        }
        // One material per node, taken from its first primitive and shared by all its primitives.
        const scene::Material* material = frameMaterials.keep(sceneMaterial(model, int(n)));
        const scene::Mesh& mesh = model.meshes[size_t(meshIndex)];
        const float moveIn = paced && first ? moveInValue(*first, int(n), time) : 0.0f;
        for (const scene::Primitive& prim : mesh.primitives) {
            render::MeshInstance instance;
            instance.primitive = &prim;
            instance.material = material;
            instance.world = n < pose.world.size() ? pose.world[n] : Mat4();
            instance.pass = mesh.transparent ? 1 : 0;
            if (paced) {
                instance.spareFloat = moveIn;
            }
            world.meshInstances.push_back(instance);
        }
    }
    // Copy first, then cut back to the mark; otherwise the model would be drawn in both passes or
    // lost.
    world.secondMeshInstances.insert(world.secondMeshInstances.end(), world.meshInstances.begin() + long(mark),
                                     world.meshInstances.end());
    world.meshInstances.resize(mark);
}

// Splits the overlay into three straight stretches: fractions 0 to g cover times 0 to c, g to l
// cover c to m, and l to 1 cover m to b. With seconds 5, c 1, m 4, settle 0.1 and tail 0.1, g is
// 0.1 and l is 0.9, so fraction 0.05 gives 0.5 s, 0.5 gives 2.5 s and 0.95 gives 4.5 s.
float styledTitleTime(render::RenderWorld& world, const scene::Model& model, float fraction, float seconds,
                      KeyWarp& out) {
    const auto* ext = static_cast<const render::StageExtension*>(world.stageExtension);
    const float b = seconds;
    float c = 0.0f;  // where the opening move ends
    float d = b;     // where the closing move starts
    if (!model.animations.empty()) {
        for (const scene::Channel& ch : model.animations.front().channels) {
            if (ch.times.size() < 2) {
                continue;
            }
            int firstMove = -1;
            int lastMove = -1;
            for (size_t i = 0; i + 1 < ch.times.size(); ++i) {
                if (intervalMoves(ch, i)) {
                    firstMove = firstMove < 0 ? int(i) : firstMove;
                    lastMove = int(i);
                }
            }
            if (firstMove >= 0) {
                // The latest end over all channels, so that each channel's first move is over by
                // c.
                c = std::max(c, ch.times[size_t(firstMove) + 1]);
            }
            // A channel with a single moving interval has an opening move but no closing one, and
            // leaves d alone.
            if (lastMove > firstMove) {
                d = std::min(d, ch.times[size_t(lastMove)]);
            }
        }
    }
    const float settle = ext ? ext->settle : 0.0f;
    const float tail = ext ? ext->tail : 0.0f;
    // Channels may overlap, with one closing before another has opened; the closing stretch then
    // starts no earlier than c.
    const float m = std::max(c, d);
    const float p = std::clamp(c / std::max(0.001f, b), 0.0f, 1.0f);
    // settle can only shorten the opening stretch. With settle and tail both 0 the breakpoints sit
    // at c / b and m / b, and the result is simply fraction * seconds.
    const float g = settle > 0.0f ? std::min(settle, p) : p;
    float h = -1.0f;
    float l = 1.0f;
    // Without a closing move m reaches b, h stays -1 to tell the frame so, and the middle stretch
    // runs to the end.
    if (m < b - 0.001f) {
        h = tail > 0.0f ? std::max(1.0f - tail, g) : m / b;
        l = h;
    }
    world.overlayTimeA = g;
    world.overlayTimeB = h;
    float (*easeIn)(float) = ext ? ext->easeIn : nullptr;
    float (*easeOut)(float) = ext ? ext->easeOut : nullptr;
    // Captures by value because the warp is called after this function has returned. Intervals
    // ending by c ease in, those starting at m or later ease out, and the rest stay linear; the
    // small margins absorb rounding in the key times.
    out = [c, m, easeIn, easeOut](float f, float before, float after) {
        if (after <= c + 1e-4f && easeIn) {
            return easeIn(f);
        }
        if (before >= m - 1e-4f && easeOut) {
            return easeOut(f);
        }
        return f;
    };
    const float a = fraction;
    if (a <= g) {
        return a / std::max(1e-4f, g) * c;
    }
    if (a <= l) {
        return c + (a - g) / std::max(1e-4f, l - g) * (m - c);
    }
    return m + (a - l) / std::max(1e-4f, 1.0f - l) * (b - m);
}

}  // namespace vexa::gameplay
