// The load-time clip analysis. Exported clips rarely start and end exactly in the guard pose, so
// the blend from one clip into the next shows a jerk. Once per character name, the start and
// end of every clip are measured against the guard; where they lie close enough, the model's
// rotation keys are rewritten so that those moments match the guard exactly, with a smooth ramp
// into the clip, and the body's height is evened out at them. One line reports what was
// snapped, what was left and why.
#include "gameplay/characters/character.h"
#include "gameplay/characters/main_bones.h"

#include "core/base/env_switch.h"
#include "gameplay/characters/rotations.h"
#include "core/base/log.h"
#include "gameplay/stage/stage_json.h"
#include "gameplay/stage/stage_world.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <set>

namespace vexa::gameplay {

const std::regex& mainBonePattern() {
    static const std::regex pattern(
        "^BIP0\\d (PELVIS|SPINE\\d?|NECK|HEAD|[LR] (CLAVICLE|UPPERARM|FOREARM|HAND|THIGH|CALF|FOOT|TOE0))$",
        std::regex::icase | std::regex::ECMAScript);
    return pattern;
}

namespace {

using nlohmann::json;

constexpr float kRampStep = 1.0f / 30.0f;   // 0.033333335
constexpr float kSameTime = 0.0001f;        // key times closer than this are one key
constexpr float kSameMoment = 0.001f;       // clip moments closer than this are one moment

struct Settings {
    float meanDeg = 6.0f;   // largest mean angle from the guard that is still snapped
    float maxDeg = 35.0f;   // largest single-bone angle snapped, and largest correction
    float fadeS = 0.25f;    // ramp outside the clip, and bound of the ramp inside it
    float maxLiftM = 0.1f;  // largest height difference evened out
};

// One moment to snap: a clip's start or end.
struct ClipEnd {
    float time = 0.0f;
    float window = 0.0f;    // ramp length on the clip's inner side
    bool isEnd = false;
    std::string label;      // "<range>.start" or "<range>.end"
};

// The four numbers of "features"."guardSnap"; anything but an object reads as empty.
Settings readSettings(const json& features) {
    static const json empty = json::object();
    const auto found = features.is_object() ? features.find("guardSnap") : features.end();
    const json& o = found != features.end() && found->is_object() ? *found : empty;
    Settings s;
    s.meanDeg = numberOr(o, "meanDeg", s.meanDeg);
    s.maxDeg = numberOr(o, "maxDeg", s.maxDeg);
    s.fadeS = numberOr(o, "fadeS", s.fadeS);
    s.maxLiftM = numberOr(o, "maxLiftM", s.maxLiftM);
    return s;
}


bool heightsOff() {
    static EnvSwitch off("VEXA_GUARD_SNAP_NO_HEIGHT");
    return off.set();
}

float dot(const Quat& a, const Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

float angleDeg(const Quat& a, const Quat& b) {
    return 2.0f * std::acos(std::min(1.0f, std::fabs(dot(a, b)))) * 57.29578f;
}

// The segment of sorted key times around t: the first key after t and the one before it.
struct Segment {
    size_t a = 0;
    size_t b = 0;
    float u = 0.0f;
};

Segment segmentAt(const std::vector<float>& times, size_t keys, float t) {
    if (t <= times[0]) {
        return {0, 0, 0.0f};
    }
    if (t >= times[keys - 1]) {
        return {keys - 1, keys - 1, 0.0f};
    }
    const size_t b = size_t(std::upper_bound(times.begin(), times.begin() + long(keys), t) - times.begin());
    const float span = times[b] - times[b - 1];
    return {b - 1, b, span > 0.0f ? (t - times[b - 1]) / span : 0.0f};
}

Quat sampleRotation(const std::vector<float>& times, const std::vector<Quat>& values, float t) {
    const Segment s = segmentAt(times, std::min(times.size(), values.size()), t);
    return s.a == s.b ? values[s.a] : slerp(values[s.a], values[s.b], s.u);
}

Vec3 sampleTranslation(const std::vector<float>& times, const std::vector<Vec3>& values, float t) {
    const Segment s = segmentAt(times, std::min(times.size(), values.size()), t);
    const Vec3& a = values[s.a];
    const Vec3& b = values[s.b];
    return s.a == s.b ? a : Vec3{(b.x - a.x) * s.u + a.x, (b.y - a.y) * s.u + a.y, (b.z - a.z) * s.u + a.z};
}

bool hasKeys(const scene::Channel& c) {
    return !c.times.empty() && (c.path == 1 ? !c.quatValues.empty() : !c.vec3Values.empty());
}

// How much of a moment's correction applies at t: 1 at the moment, easing to 0 over the ramp.
float momentWeight(const ClipEnd& m, float t, float fadeS) {
    const bool inner = m.isEnd ? t < m.time : t > m.time;
    const float length = inner ? m.window : fadeS;
    if (length <= 0.0f) {
        return t == m.time ? 1.0f : 0.0f;  // a zero-length ramp applies only at the moment
    }
    const float w = std::max(0.0f, 1.0f - std::fabs(t - m.time) / length);
    return (3.0f - 2.0f * w) * w * w;
}

// A channel's own key times with each moment's ramp times added, sorted, near ones merged.
std::vector<float> rampTimes(const std::vector<float>& own, const std::vector<const ClipEnd*>& moments, float fadeS) {
    std::vector<float> times = own;
    for (const ClipEnd* m : moments) {
        const float from = m->time - (m->isEnd ? m->window : fadeS);
        const float to = m->time + (m->isEnd ? fadeS : m->window);
        for (int k = 0;; ++k) {
            const float t = from + float(k) * kRampStep;
            if (!(t < to - kSameTime)) {
                break;
            }
            times.push_back(t);
        }
        times.push_back(to);
        times.push_back(m->time);
    }
    std::sort(times.begin(), times.end());
    std::vector<float> kept;
    for (float t : times) {
        if (kept.empty() || std::fabs(t - kept.back()) >= kSameTime) {
            kept.push_back(t);
        }
    }
    return kept;
}

// The blend from the identity toward d by s, the short way round.
Quat fromIdentity(Quat d, float s) {
    if (d.w < 0.0f) {
        d = Quat(-d.w, -d.x, -d.y, -d.z);
    }
    if (1.0f - d.w <= 0.00001f) {
        return Quat(1.0f + (d.w - 1.0f) * s, d.x * s, d.y * s, d.z * s);
    }
    return slerp(Quat(), d, s);
}

void append(std::string& list, const std::string& entry) {
    if (!list.empty()) {
        list += ", ";
    }
    list += entry;
}

// The world height of a node in the rest pose posed by an animation at t; with parentWorld, the
// world matrix of the node's parent too.
float poseHeight(const scene::Model& model, const scene::Animation& animation, float t, int node,
                 Mat4* parentWorld = nullptr) {
    scene::Pose pose = model.restPose();
    model.sample(animation, t, pose);
    model.worldMatrices(pose, Mat4());
    if (parentWorld) {
        const int parent = model.nodes[size_t(node)].parent;
        *parentWorld = parent >= 0 ? pose.world[size_t(parent)] : Mat4();
    }
    return pose.world[size_t(node)].m[13];
}

// The analysis of one character name's model, its texts and counts.
class GuardSnap {
public:
    GuardSnap(scene::Model& model, const Settings& settings) : model_(model), s_(settings) {}

    void findGuard(int guardAnim, float guardStart) {
        guardAnim_ = guardAnim;
        guardStart_ = guardStart;
        for (const scene::Channel& c : model_.animations[size_t(guardAnim)].channels) {
            if (c.path == 1 && hasKeys(c)) {
                guardRotations_[c.node] = sampleRotation(c.times, c.quatValues, guardStart);
            }
        }
        const int root = model_.findBipedRoot();
        for (size_t n = 0; n < model_.nodes.size(); ++n) {
            std::string upper = model_.nodes[n].name;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
            if (std::regex_match(model_.nodes[n].name, mainBonePattern())) {
                mainBones_.insert(int(n));
            }
            if (int(n) == root || upper.find("FOOTSTEPS") != std::string::npos) {
                keepBones_.insert(int(n));
            }
        }
    }

    void measure(const std::vector<ClipRange>& ranges) {
        for (const ClipRange& r : ranges) {
            if (r.animIndex == guardAnim_) {
                continue;
            }
            const bool shared = std::any_of(ranges.begin(), ranges.end(), [&](const ClipRange& q) {
                return q.animIndex == r.animIndex &&
                       (std::fabs(q.start - r.start) > kSameMoment || std::fabs(q.end - r.end) > kSameMoment);
            });
            const float window = std::min(std::max(0.0f, r.end - r.start) * 0.4f, s_.fadeS);
            measureMoment(r, r.start, false, window, shared);
            measureMoment(r, r.end, true, window, shared);
        }
    }

    void snapRotations() {
        for (auto& [anim, moments] : ends_) {
            for (scene::Channel& c : model_.animations[size_t(anim)].channels) {
                if (c.path != 1 || !hasKeys(c) || keepBones_.count(c.node) || !guardRotations_.count(c.node)) {
                    continue;
                }
                snapChannel(c, moments, guardRotations_.at(c.node));
            }
        }
    }

    void evenHeights() {
        const int body = bodyNode();
        if (body < 0) {
            return;
        }
        const float guardY = poseHeight(model_, model_.animations[size_t(guardAnim_)], guardStart_, body);
        for (auto& [anim, moments] : ends_) {
            scene::Animation& animation = model_.animations[size_t(anim)];
            std::vector<float> delta(moments.size(), 0.0f);
            bool any = false;
            for (size_t i = 0; i < moments.size(); ++i) {
                const float diff = guardY - poseHeight(model_, animation, moments[i].time, body);
                if (std::fabs(diff) < 0.001f) {
                    continue;
                }
                if (std::fabs(diff) > s_.maxLiftM) {
                    append(near_, fmt::format("{} height {:+.1f} cm", moments[i].label, diff * 100.0f));
                } else {
                    delta[i] = diff;
                    any = true;
                    append(heights_, fmt::format("{} {:+.1f} cm", moments[i].label, diff * 100.0f));
                }
            }
            if (any) {
                liftBody(animation, body, moments, delta);
            }
        }
    }

    std::string report(const std::string& id) const {
        return fmt::format("character {}: {} clip ends snapped to the guard{}{}{}{}", id, snappedCount_,
                           snapped_.empty() ? "" : ": ", snapped_, near_.empty() ? "" : "; near, left: " + near_,
                           heights_.empty() ? "" : "; heights: " + heights_);
    }

private:
    void measureMoment(const ClipRange& r, float t, bool isEnd, float window, bool shared) {
        std::vector<ClipEnd>& list = ends_[r.animIndex];
        for (const ClipEnd& m : list) {
            if (m.isEnd == isEnd && std::fabs(m.time - t) < kSameMoment) {
                return;
            }
        }
        const std::string label = r.name + (isEnd ? ".end" : ".start");
        float sum = 0.0f;
        float largest = 0.0f;
        int count = 0;
        for (const scene::Channel& c : model_.animations[size_t(r.animIndex)].channels) {
            if (c.path != 1 || !hasKeys(c) || !mainBones_.count(c.node) || !guardRotations_.count(c.node)) {
                continue;
            }
            const float a = angleDeg(guardRotations_.at(c.node), sampleRotation(c.times, c.quatValues, t));
            sum += a;
            largest = std::max(largest, a);
            ++count;
        }
        if (count == 0 || window <= 0.0f) {
            return;
        }
        const float mean = sum / float(count);
        if (mean > s_.meanDeg || largest > s_.maxDeg) {
            if (mean <= 2.0f * s_.meanDeg && largest <= 2.0f * s_.maxDeg) {
                append(near_, fmt::format("{} {:.1f}/{:.1f}", label, mean, largest));
            }
            return;
        }
        if (shared) {
            append(near_, fmt::format("{} (motion shared)", label));
            return;
        }
        list.push_back({t, window, isEnd, label});
        if (largest >= 0.05f) {
            append(snapped_, fmt::format("{} {:.1f}", label, largest));
            ++snappedCount_;
        }
    }

    void snapChannel(scene::Channel& c, const std::vector<ClipEnd>& moments, const Quat& guard) const {
        const std::vector<float> times = c.times;
        const std::vector<Quat> values = c.quatValues;
        std::vector<Quat> corrections;
        std::vector<const ClipEnd*> used;
        for (const ClipEnd& m : moments) {
            const Quat q = sampleRotation(times, values, m.time);
            const Quat d = quatNormalized(quatMultiply(guard, Quat(q.w, -q.x, -q.y, -q.z)));
            if (angleDeg(Quat(), d) <= s_.maxDeg) {
                used.push_back(&m);
                corrections.push_back(d);
            }
        }
        if (used.empty()) {
            return;  // every correction is too large: the bone keeps its own keys
        }
        c.times.clear();
        c.quatValues.clear();
        for (float t : rampTimes(times, used, s_.fadeS)) {
            Quat q = sampleRotation(times, values, t);
            for (size_t i = 0; i < used.size(); ++i) {
                const float s = momentWeight(*used[i], t, s_.fadeS);
                if (s > 0.0f) {
                    q = quatNormalized(quatMultiply(fromIdentity(corrections[i], s), q));
                }
            }
            c.times.push_back(t);
            c.quatValues.push_back(q);
        }
    }

    // The biped root when the guard moves it, else its first main child that the guard moves.
    int bodyNode() const {
        const int root = model_.findBipedRoot();
        if (root < 0) {
            return -1;
        }
        const auto moved = [&](int node) {
            for (const scene::Channel& c : model_.animations[size_t(guardAnim_)].channels) {
                if (c.path == 0 && c.node == node && hasKeys(c)) {
                    return true;
                }
            }
            return false;
        };
        if (moved(root)) {
            return root;
        }
        for (size_t n = 0; n < model_.nodes.size(); ++n) {
            if (model_.nodes[n].parent == root && mainBones_.count(int(n)) && moved(int(n))) {
                return int(n);
            }
        }
        return -1;
    }

    void liftBody(scene::Animation& animation, int body, const std::vector<ClipEnd>& moments,
                  const std::vector<float>& delta) {
        std::vector<const ClipEnd*> lifted;
        for (size_t i = 0; i < moments.size(); ++i) {
            if (delta[i] != 0.0f) {
                lifted.push_back(&moments[i]);
            }
        }
        const bool rootBody = model_.nodes[size_t(body)].parent < 0;
        for (size_t ci = 0; ci < animation.channels.size(); ++ci) {
            const scene::Channel& c = animation.channels[ci];
            if (c.path != 0 || c.node != body || !hasKeys(c)) {
                continue;
            }
            std::vector<float> times = rampTimes(c.times, lifted, s_.fadeS);
            std::vector<Vec3> values;
            for (float t : times) {
                Vec3 v = sampleTranslation(c.times, c.vec3Values, t);
                float sum = 0.0f;
                for (size_t i = 0; i < moments.size(); ++i) {
                    sum += delta[i] * momentWeight(moments[i], t, s_.fadeS);
                }
                if (sum != 0.0f) {
                    if (rootBody) {
                        v.y += sum;
                    } else {
                        // The world lift turned into the parent's frame (rotation only).
                        Mat4 parent;
                        poseHeight(model_, animation, t, body, &parent);
                        const Mat4 inverse = parent.inverse();
                        v.x += inverse.m[4] * sum;
                        v.y += inverse.m[5] * sum;
                        v.z += inverse.m[6] * sum;
                    }
                }
                values.push_back(v);
            }
            scene::Channel& target = animation.channels[ci];
            target.times = std::move(times);
            target.vec3Values = std::move(values);
        }
    }

    scene::Model& model_;
    Settings s_;
    int guardAnim_ = -1;
    float guardStart_ = 0.0f;
    std::map<int, Quat> guardRotations_;        // node -> its rotation in the guard pose
    std::set<int> mainBones_;                   // nodes measured
    std::set<int> keepBones_;                   // nodes never rewritten: the biped root, footsteps
    std::map<int, std::vector<ClipEnd>> ends_;  // animation -> the moments to snap
    std::string snapped_;
    std::string near_;
    std::string heights_;
    int snappedCount_ = 0;
};

}  // namespace

void Character::analyseClips(std::vector<ClipRange> ranges) {
    if (!world || !world->context || !world->context->gameplayChanges.guardSnap) {
        return;
    }
    if (assets->clipsAnalysed) {
        return;
    }
    assets->clipsAnalysed = true;
    const int guard = clipOrdinal("guard");
    if (guard < 0 || clips[size_t(guard)].animIndex < 0) {
        return;
    }
    GuardSnap snap(*assets->model, readSettings(def().features));

    int ordinal = 0;
    for (const auto& entry : def().anims) {
        const ClipInfo& clip = clips[size_t(ordinal)];
        if (ordinal != guard && clip.animIndex >= 0) {
            ranges.push_back({clip.animIndex, clip.start, clip.end, entry.first});
        }
        ++ordinal;
    }
    snap.findGuard(clips[size_t(guard)].animIndex, clips[size_t(guard)].start);
    snap.measure(ranges);
    snap.snapRotations();
    if (!heightsOff()) {
        snap.evenHeights();
    }
    logInfo("{}", snap.report(def().id));
}

}  // namespace vexa::gameplay
