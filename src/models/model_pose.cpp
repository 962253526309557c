// Poses of a model: the rest pose, animation sampling and blending, local, world and skin
// matrices, and the look-ups by name.
#include "models/model_data.h"

#include <algorithm>
#include <cctype>

namespace vexa::scene {

namespace {

// u is not clamped, so a weight outside 0 to 1 extrapolates. From 2 to 10 at u = 0.25 the result
// is 4.
Vec3 lerp(const Vec3& a, const Vec3& b, float u) {
    return {(b.x - a.x) * u + a.x, (b.y - a.y) * u + a.y, (b.z - a.z) * u + a.z};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can
        // be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The key search: the segment holding t and the fraction within it. Returns false for a channel
// without keys; a and b are equal key indices outside the keys' range.
struct Segment {
    size_t a = 0;
    size_t b = 0;
    float u = 0.0f;
};

// Needs ascending times, of which only the first keys entries are looked at. With times 0, 1, 3
// and t = 2, upper_bound finds index 2, so the segment is keys 1 and 2 with u = (2 - 1) / (3 - 1)
// = 0.5.
bool findSegment(const std::vector<float>& times, size_t keys, float t,
                 const std::function<float(float, float, float)>* warp, Segment& seg) {
    if (keys == 0) {
        return false;
    }
    // Before the first key and after the last the end value is held. A t strictly between them
    // gives i from 1 to keys - 1, so both i - 1 and i are valid below.
    if (t <= times[0]) {
        seg = {0, 0, 0.0f};
        return true;
    }
    if (t >= times[keys - 1]) {
        seg = {keys - 1, keys - 1, 0.0f};
        return true;
    }
    const size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.begin() + long(keys), t) - times.begin());
    const float k0 = times[i - 1];
    const float k1 = times[i];
    // In ascending times k0 <= t < k1, so of several keys at the same time the last one starts the
    // segment. The test keeps a zero length out of the division.
    float u = k1 - k0 > 0.0f ? (t - k0) / (k1 - k0) : 0.0f;
    // The warp reshapes the fraction within a segment and its result is used as it comes. It is
    // not called for the held ends. An empty std::function would throw if called, hence the second
    // test.
    if (warp && *warp) {
        u = (*warp)(u, k0, k1);
    }
    seg = {i - 1, i, u};
    return true;
}

// Values written per channel; the shorter of the key and value lists bounds what is read.
void sampleInto(const Animation& a, float t, Pose& pose, const std::function<float(float, float, float)>* warp) {
    // Nodes and paths without a usable channel keep what the pose already holds; if two channels
    // drive the same value, the later one wins.
    for (const Channel& c : a.channels) {
        if (c.node < 0 || static_cast<size_t>(c.node) >= pose.translations.size()) {
            continue;
        }
        const size_t node = static_cast<size_t>(c.node);
        Segment seg;
        if (c.path == 0 || c.path == 2) {
            if (!findSegment(c.times, std::min(c.times.size(), c.vec3Values.size()), t, warp, seg)) {
                continue;
            }
            // Equal indices mean a held end, whose key is copied exactly instead of interpolated.
            const Vec3 v = seg.a == seg.b ? c.vec3Values[seg.a] : lerp(c.vec3Values[seg.a], c.vec3Values[seg.b], seg.u);
            (c.path == 0 ? pose.translations : pose.scales)[node] = v;
        } else if (c.path == 1) {
            if (!findSegment(c.times, std::min(c.times.size(), c.quatValues.size()), t, warp, seg)) {
                continue;
            }
            pose.rotations[node] =
                seg.a == seg.b ? c.quatValues[seg.a] : slerp(c.quatValues[seg.a], c.quatValues[seg.b], seg.u);
        }
    }
}

}  // namespace

Pose Model::restPose() const {
    Pose pose;
    pose.translations.reserve(nodes.size());
    pose.rotations.reserve(nodes.size());
    pose.scales.reserve(nodes.size());
    for (const Node& n : nodes) {
        pose.translations.push_back(n.translation);
        pose.rotations.push_back(n.rotation);
        pose.scales.push_back(n.scale);
    }
    // World and skin matrices only get their size here; worldMatrices has to run before they mean
    // anything.
    pose.world.assign(nodes.size(), Mat4());
    if (!skins.empty()) {
        pose.skin.assign(skins[0].joints.size(), Mat4());
    }
    return pose;
}

void Model::sample(const Animation& a, float t, Pose& pose) const {
    sampleInto(a, t, pose, nullptr);
}

void Model::sampleWarped(const Animation& a, float t, Pose& pose,
                         const std::function<float(float, float, float)>* warp) const {
    sampleInto(a, t, pose, warp);
}

// Moves the pose from its present values towards the animation by weight: a translation of 4 with
// a sampled 8 and weight 0.25 becomes 5. World and skin matrices are left as they were, so
// worldMatrices must follow the last blend.
void Model::blendAnimation(const Animation& a, float t, float weight, Pose& pose) const {
    // One scratch pose per thread: a blend in every step allocates nothing once it has grown.
    thread_local Pose sampled;
    // Starting from a full copy gives channels that sample skips, such as those without keys, the
    // pose's own value, so blending them changes nothing.
    sampled = pose;
    sample(a, t, sampled);
    for (const Channel& c : a.channels) {
        if (c.node < 0 || static_cast<size_t>(c.node) >= pose.translations.size()) {
            continue;
        }
        const size_t node = static_cast<size_t>(c.node);
        if (c.path == 0) {
            pose.translations[node] = lerp(pose.translations[node], sampled.translations[node], weight);
        } else if (c.path == 2) {
            pose.scales[node] = lerp(pose.scales[node], sampled.scales[node], weight);
        } else if (c.path == 1) {
            pose.rotations[node] = slerp(pose.rotations[node], sampled.rotations[node], weight);
        }
    }
}

Mat4 Model::localMatrix(const Pose& pose, int node) const {
    const Node& n = nodes[size_t(node)];
    // A node with a fixed matrix ignores the pose, so animation channels on it have no visible
    // effect.
    if (n.hasMatrix) {
        return n.matrix;
    }
    Mat4 m = Mat4::fromRotationTranslation(pose.rotations[size_t(node)], pose.translations[size_t(node)]);
    const Vec3& s = pose.scales[size_t(node)];
    if (s.x == 1.0f && s.y == 1.0f && s.z == 1.0f) {
        return m;
    }
    // The scale stands on the right of the product and so acts first, before rotation and
    // translation.
    Mat4 scale;
    scale.m[0] = s.x;
    scale.m[5] = s.y;
    scale.m[10] = s.z;
    return m * scale;
}

// Walks the tree depth first from the roots. A node's children are pushed only after its own world
// matrix is written, so the parent's matrix is always ready. Nodes that no root reaches keep their
// old matrix.
void Model::worldMatrices(Pose& pose, const Mat4& root) const {
    thread_local std::vector<int32_t> stack;  // reused: the pose finish runs many times a step
    stack.assign(roots.rbegin(), roots.rend());  // the first root on top
    while (!stack.empty()) {
        const int32_t n = stack.back();
        stack.pop_back();
        const int32_t parent = nodes[size_t(n)].parent;
        const Mat4& parentMatrix = parent >= 0 ? pose.world[size_t(parent)] : root;
        pose.world[size_t(n)] = parentMatrix * localMatrix(pose, n);
        const std::vector<int32_t>& children = nodes[size_t(n)].children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    if (!skins.empty()) {
        const Skin& skin = skins[0];
        // The shortest of the three lists bounds the loop; skin matrices beyond it keep their
        // earlier values.
        const size_t count = std::min({pose.skin.size(), skin.joints.size(), skin.inverseBind.size()});
        for (size_t j = 0; j < count; ++j) {
            // The inverse bind matrix takes a vertex from the bind pose into the joint's space,
            // and the joint's world matrix then places it.
            pose.skin[j] = pose.world[size_t(skin.joints[j])] * skin.inverseBind[j];
        }
    }
}

// A linear search that ignores case; of several nodes with the same name the first in node order
// is returned.
int Model::findNode(std::string_view wanted) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (equalsIgnoringCase(nodes[i].name, wanted)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Model::findAnimation(std::string_view wanted) const {
    for (size_t i = 0; i < animations.size(); ++i) {
        if (equalsIgnoringCase(animations[i].name, wanted)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Model::findBipedRoot() const {
    const int bip01 = findNode("BIP01");
    return bip01 >= 0 ? bip01 : findNode("BIP02");
}

}  // namespace vexa::scene
