// NodeTrack: one node's motion taken from a scene model's first animation and played back by
// frame number (30 frames a second of animation time): a Hermite curve through the translation
// keys and a slerp between the rotation keys. Scale keys are ignored.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace vexa::scene {
class Model;
struct Pose;
}

namespace vexa::gameplay {

class NodeTrack {
public:
    // Takes the node's channels from the model's first animation; false for a negative node, a
    // model without animation or a node without translation or rotation keys.
    bool build(const scene::Model& model, int node);
    // The track's length: its last key frame, at least 0.
    float lastFrame() const;
    // The node's local matrix at the frame; before the first key and past the last the track holds.
    Mat4 sample(float frame) const;

    int32_t node = -1;
    std::vector<float> translationFrames;  // ascending
    std::vector<float> rotationFrames;     // ascending
    std::vector<Vec3> translations;
    std::vector<Vec3> outTangents;         // leaving each key, scaled to the following interval
    std::vector<Vec3> inTangents;          // arriving at each key, scaled to the preceding interval
    std::vector<Quat> rotations;

private:
    void computeTangents();
    Vec3 translationAt(float frame) const;
    Quat rotationAt(float frame) const;
};

// The rest-pose world matrix of the node's parent in that pose, the identity for a root: a
// moving node's track is placed under it.
Mat4 parentRestWorld(const scene::Model& model, const scene::Pose& restPose, int node);

}  // namespace vexa::gameplay
