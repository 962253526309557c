/*
 * Plays back one model node's translation and rotation by frame number. The build step copies the
 * node's keys out of the first animation and then computes the tangents that the translation curve
 * needs, so it has to run before sampling. A sample looks up the frame separately in the
 * translation and rotation keys, which may lie at different frames, and joins both results into
 * one local matrix. A separate helper supplies the parent's rest matrix under which such a motion
 * is placed.
 */
#include "gameplay/scripts/node_track.h"

#include "models/model_data.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

constexpr float kFramesPerSecond = 30.0f;

// The segment fraction of frame between two key frames; 0 for keys at one frame.
float fraction(float frame, float from, float to) {
    const float span = to - from;
    return span > 0.0f ? (frame - from) / span : 0.0f;
}

// Times in seconds become frames, so 0.5 s is frame 15. Stopping at the shorter list keeps frames
// and keys the same length, which the lookups rely on.
template <class Value>
void appendKeys(const scene::Channel& channel, const std::vector<Value>& values, std::vector<float>& frames,
                std::vector<Value>& keys) {
    const size_t n = std::min(channel.times.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        frames.push_back(channel.times[i] * kFramesPerSecond);
        keys.push_back(values[i]);
    }
}

}  // namespace

// Expects a fresh track, because keys are added to whatever the lists already hold.
bool NodeTrack::build(const scene::Model& model, int node_) {
    node = node_;
    if (node < 0 || model.animations.empty()) {
        return false;
    }
    for (const scene::Channel& channel : model.animations.front().channels) {
        if (channel.node != node || channel.times.empty()) {
            continue;
        }
        if (channel.path == 0) {
            appendKeys(channel, channel.vec3Values, translationFrames, translations);
        } else if (channel.path == 1) {
            appendKeys(channel, channel.quatValues, rotationFrames, rotations);
        }
    }
    computeTangents();
    return !translations.empty() || !rotations.empty();
}

void NodeTrack::computeTangents() {
    const size_t n = translations.size();
    const std::vector<Vec3>& p = translations;
    const std::vector<float>& t = translationFrames;
    outTangents.assign(n, Vec3{0, 0, 0});
    inTangents.assign(n, Vec3{0, 0, 0});
    if (n < 2) {
        return;
    }
    // The ends have one neighbour and take the plain difference. With just two keys both tangents
    // equal it, and the curve becomes a straight line at even speed.
    outTangents[0] = inTangents[0] = p[1] - p[0];
    outTangents[n - 1] = inTangents[n - 1] = p[n - 1] - p[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
        // The step across both neighbours is shared out by interval length, so the speed per frame
        // matches on both sides of the key. For x keys 0, 1, 4 at frames 0, 10, 40, d is 4: the
        // outgoing tangent is 3 over 30 frames and the incoming 1 over 10, both 0.1 a frame.
        const Vec3 d = p[i + 1] - p[i - 1];
        const float a = t[i] - t[i - 1];
        const float b = t[i + 1] - t[i];
        if (a + b > 0.0f) {
            outTangents[i] = d * (b / (a + b));
            inTangents[i] = d * (a / (a + b));
        }
    }
}

float NodeTrack::lastFrame() const {
    float last = 0.0f;
    if (!translationFrames.empty()) {
        last = std::max(last, translationFrames.back());
    }
    if (!rotationFrames.empty()) {
        last = std::max(last, rotationFrames.back());
    }
    return last;
}

Vec3 NodeTrack::translationAt(float frame) const {
    const std::vector<float>& t = translationFrames;
    if (t.empty()) {
        return {0, 0, 0};
    }
    if (frame <= t.front()) {
        return translations.front();
    }
    if (frame >= t.back()) {
        return translations.back();
    }
    // Finds the first key after the frame. The two checks above keep it between 1 and the last
    // index, so a - 1 and a both exist; a frame exactly on a key starts the next segment with u at
    // 0.
    const size_t a = size_t(std::upper_bound(t.begin(), t.end(), frame) - t.begin());
    const float u = fraction(frame, t[a - 1], t[a]);
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h = 3.0f * u2 - 2.0f * u3;
    return translations[a] * h + translations[a - 1] * (1.0f - h) + outTangents[a - 1] * (u3 - 2.0f * u2 + u) +
           inTangents[a] * (u3 - u2);
}

Quat NodeTrack::rotationAt(float frame) const {
    const std::vector<float>& t = rotationFrames;
    if (t.empty()) {
        return Quat();
    }
    if (frame <= t.front()) {
        return rotations.front();
    }
    if (frame >= t.back()) {
        return rotations.back();
    }
    // Here i is the key at or before the frame, and the end checks guarantee that i + 1 exists.
    const size_t i = size_t(std::upper_bound(t.begin(), t.end(), frame) - t.begin()) - 1;
    return slerp(rotations[i], rotations[i + 1], fraction(frame, t[i], t[i + 1]));
}

Mat4 NodeTrack::sample(float frame) const {
    return Mat4::fromRotationTranslation(rotationAt(frame), translationAt(frame));
}

Mat4 parentRestWorld(const scene::Model& model, const scene::Pose& restPose, int node) {
    if (node < 0 || size_t(node) >= model.nodes.size()) {
        return Mat4();
    }
    const int parent = model.nodes[size_t(node)].parent;
    // The pose is checked by its own size, as it may hold fewer matrices than the model has nodes.
    if (parent < 0 || size_t(parent) >= restPose.world.size()) {
        return Mat4();
    }
    return restPose.world[size_t(parent)];
}

}  // namespace vexa::gameplay
