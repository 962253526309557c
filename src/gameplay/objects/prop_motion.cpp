// Sampling a node's animation channels into a matrix: rotations blend spherically, translations
// and scales linearly, between the keys around the time.
#include "gameplay/objects/prop.h"

#include "models/model_data.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// The key before t (i - 1), the key after it (i) and the fraction between them; false when t
// lies at or outside the ends, where `edge` is the key to take.
bool keysAround(const std::vector<float>& times, float t, size_t& i, float& f, size_t& edge) {
    // Both ends return here, equality included, so the search below finds an i from 1 to the last
    // index and i - 1 is valid. The times must be sorted and not empty; sample skips empty
    // channels before it gets here.
    if (t <= times.front()) {
        edge = 0;
        return false;
    }
    if (t >= times.back()) {
        edge = times.size() - 1;
        return false;
    }
    i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const float span = times[i] - times[i - 1];
    // With keys at 0, 0.5 and 1.0 and t = 0.6, i is 2 and f is 0.1 / 0.5 = 0.2. The test keeps a
    // zero span from dividing.
    f = span > 0.0f ? (t - times[i - 1]) / span : 0.0f;
    return true;
}

}  // namespace

// The values are indexed by key number, so there must be at least as many as times.
Vec3 sampleVectorTrack(const std::vector<float>& times, const std::vector<Vec3>& values, float t) {
    size_t i = 0, edge = 0;
    float f = 0.0f;
    if (!keysAround(times, t, i, f, edge)) {
        return values[edge];
    }
    const Vec3& a = values[i - 1];
    const Vec3& b = values[i];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

Quat sampleRotationTrack(const std::vector<float>& times, const std::vector<Quat>& values, float t) {
    size_t i = 0, edge = 0;
    float f = 0.0f;
    if (!keysAround(times, t, i, f, edge)) {
        return values[edge];
    }
    const Quat& q0 = values[i - 1];
    Quat q1 = values[i];
    float d = q0.w * q1.w + q0.x * q1.x + q0.y * q1.y + q0.z * q1.z;
    // A quaternion and its negative are the same rotation. Negating one when the dot product is
    // below 0 makes the blend take the shorter way round.
    if (d < 0.0f) {
        q1 = {-q1.w, -q1.x, -q1.y, -q1.z};
        d = -d;
    }
    float w0 = 1.0f - f;
    float w1 = f;
    // For nearly equal keys sin(a) is close to 0 and the division would be unstable, so the linear
    // weights stay. For keys 90 degrees apart, d is 0.7071 and a is 0.7854; at f = 0.5 both
    // weights are 0.3827 / 0.7071 = 0.5412.
    if (1.0f - d > 0.00001f) {
        const float a = std::acos(std::min(d, 1.0f));
        w0 = std::sin((1.0f - f) * a) / std::sin(a);
        w1 = std::sin(f * a) / std::sin(a);
    }
    return {q0.w * w0 + q1.w * w1, q0.x * w0 + q1.x * w1, q0.y * w0 + q1.y * w1, q0.z * w0 + q1.z * w1};
}

Mat4 PropMotion::sample(const scene::Model& model, const scene::Pose& pose, float t) const {
    if (node < 0 || size_t(node) >= model.nodes.size()) {
        return Mat4();
    }
    const size_t n = size_t(node);
    // Starts from the pose, or from the node's own values where the pose is too short, so a part
    // without a channel keeps its rest value.
    Vec3 translation = n < pose.translations.size() ? pose.translations[n] : model.nodes[n].translation;
    Quat rotation = n < pose.rotations.size() ? pose.rotations[n] : model.nodes[n].rotation;
    Vec3 scale = n < pose.scales.size() ? pose.scales[n] : model.nodes[n].scale;
    for (const scene::Channel* channel : channels) {
        if (channel->times.empty()) {
            continue;
        }
        // Path 1 is rotation, 2 scale and 0 translation. A channel with fewer values than times is
        // skipped, as the samplers would read past its end. If two channels share a path, the
        // later one wins.
        if (channel->path == 1 && channel->quatValues.size() >= channel->times.size()) {
            rotation = sampleRotationTrack(channel->times, channel->quatValues, t);
        } else if (channel->path == 2 && channel->vec3Values.size() >= channel->times.size()) {
            scale = sampleVectorTrack(channel->times, channel->vec3Values, t);
        } else if (channel->path == 0 && channel->vec3Values.size() >= channel->times.size()) {
            translation = sampleVectorTrack(channel->times, channel->vec3Values, t);
        }
    }
    Mat4 local = Mat4::fromRotationTranslation(rotation, translation);
    if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) {
        for (int row = 0; row < 3; ++row) {
            // Each axis scales its own column of the matrix, so the scale acts along the node's
            // axes, before the rotation.
            local.m[0 + row] *= scale.x;
            local.m[4 + row] *= scale.y;
            local.m[8 + row] *= scale.z;
        }
    }
    const int parent = model.nodes[n].parent;
    // A root node, or one whose parent the pose does not cover, has its local matrix as its world
    // matrix.
    if (parent >= 0 && size_t(parent) < pose.world.size()) {
        return pose.world[size_t(parent)] * local;
    }
    return local;
}

// The result points into the model's channel list, so the model must outlive it and that list must
// not be reallocated. A node that nothing moves keeps its index but gets no channels, which makes
// animated() false.
PropMotion findMotion(const scene::Model& model, int node) {
    PropMotion motion;
    motion.node = node;
    if (node < 0 || model.animations.empty()) {
        return motion;
    }
    for (const scene::Channel& channel : model.animations.front().channels) {
        if (channel.node == node) {
            motion.channels.push_back(&channel);
        }
    }
    return motion;
}

}  // namespace vexa::gameplay
