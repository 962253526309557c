// Sprung bone chains: loose bones (hair, a tail, straps) marked "spring" in the model's extras,
// whose tip follows the body on a damped spring; the spring rewrites the chain's local
// rotations in the pose.
#include "gameplay/characters/character.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/stage/stage_world.h"
#include "models/model_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

constexpr float kResetJump = 0.15f;   // a root or anchor jump that restarts the spring
// Limits the measured acceleration, so a jerk just short of a reset cannot fling the chain.
constexpr float kMaxAcceleration = 60.0f;

bool traceSprings() {
    static EnvSwitch on("VEXA_TRACE_SPRING");
    return on.set();
}

// A missing key or a value that is not a number, such as "3" in quotes, gives the fallback.
float numberIn(const nlohmann::json& o, const char* key, float fallback) {
    const auto found = o.find(key);
    return found != o.end() && found->is_number() ? found->get<float>() : fallback;
}

// Into the character frame: the model frame turned back by the yaw.
Vec3 toFrame(const Vec3& p, float yaw) {
    const float c = std::cos(-yaw), s = std::sin(-yaw);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

// The inverse of toFrame for the same yaw, a turn about the vertical axis: at 90 degrees (1, 0, 0)
// becomes (0, 0, -1).
Vec3 toModel(const Vec3& p, float yaw) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

// Vectors shorter than 1e-6 become zero instead of being divided by almost nothing.
Vec3 unitOrZero(const Vec3& v) { return v.lengthSquared() > 1e-12f ? scaled(v, 1.0f / v.length()) : Vec3{0, 0, 0}; }

// Applies only the 3x3 part, so directions are not shifted; any scale in it remains, which is why
// callers normalize.
Vec3 turnedBy(const Mat4& m, const Vec3& v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

}  // namespace

// Keeps each integration step to about 1/240 s: 0.02 s gives 4.8, rounded up to 5, and 0.1 s gives
// 24. There is at least one step.
int springSubSteps(float h) { return std::max(1, int(std::ceil(h * 240.0f))); }

void Character::setupSprings() {
    const scene::Model& m = model();
    springChains.clear();
    for (size_t n = 0; n < m.nodes.size(); ++n) {
        const std::string& extras = m.nodes[n].extras;
        // A plain text search spares most nodes the JSON parse.
        if (extras.size() < 8 || extras.find("\"spring\"") == std::string::npos) {
            continue;
        }
        // Exceptions are off, so malformed text yields a value that is no object and the node is
        // skipped.
        const nlohmann::json root = nlohmann::json::parse(extras, nullptr, false);
        if (!root.is_object() || !root.contains("spring") || !root["spring"].is_object()) {
            continue;
        }
        const nlohmann::json& spring = root["spring"];
        SpringChain chain;
        chain.freq = numberIn(spring, "freq", 2.5f);
        chain.freq = chain.freq > 0.1f ? chain.freq : 0.1f;
        chain.damping = std::clamp(numberIn(spring, "damping", 0.6f), 0.0f, 4.0f);
        // Staying below 90 degrees keeps the cosine positive and the sine growing with the angle,
        // which both limits in updateSprings need.
        chain.maxDeg = std::clamp(numberIn(spring, "maxDeg", 35.0f), 0.0f, 89.0f);
        chain.counter = std::clamp(numberIn(spring, "counter", 1.0f), 0.0f, 1.0f);
        chain.nodes.push_back(int32_t(n));
        // Follows single children only, so the chain ends at a leaf or at the first fork.
        while (m.nodes[size_t(chain.nodes.back())].children.size() == 1) {
            chain.nodes.push_back(m.nodes[size_t(chain.nodes.back())].children.front());
        }
        // A bone points along the translation of the next node. The last node, or one with a zero
        // offset, repeats the direction before it, and a chain of one node points along +Y.
        Vec3 previous{0, 1, 0};
        for (size_t j = 0; j < chain.nodes.size(); ++j) {
            if (j + 1 < chain.nodes.size()) {
                const Vec3 t = m.nodes[size_t(chain.nodes[j + 1])].translation;
                if (t.lengthSquared() > 1e-12f) {
                    previous = scaled(t, 1.0f / t.length());
                }
            }
            chain.restDirs.push_back(previous);
        }
        const size_t count = chain.nodes.size();
        // Sized once here; updateSprings indexes these arrays without checking or growing them.
        chain.points.resize(count);
        chain.worldDirs.resize(count);
        chain.frameDirs.resize(count);
        chain.lengths.resize(count);
        logInfo("character {}: sprung chain {} ({} nodes; {} Hz, damping {}, {} deg, counter {})", def().id,
                m.nodes[n].name, count, chain.freq, chain.damping, chain.maxDeg, chain.counter);
        springChains.push_back(std::move(chain));
    }
}

std::vector<std::pair<int, Quat>> Character::springRestRotations() const {
    std::vector<std::pair<int, Quat>> out;
    springRestRotations(out);
    return out;
}

// Copies what the pose holds at the time of the call, not a bind pose. After updateSprings has
// run, it would return the sprung rotations.
void Character::springRestRotations(std::vector<std::pair<int, Quat>>& out) const {
    out.clear();
    for (const SpringChain& chain : springChains) {
        for (const int32_t n : chain.nodes) {
            out.emplace_back(n, pose.rotations[size_t(n)]);
        }
    }
}

// Records where each chain root stands in the character frame. updateSprings subtracts this
// point's acceleration from the root's, so it must be refreshed before every update with the same
// yaw; motion common to both then cancels.
void Character::springAnchors(float yawNow) {
    for (SpringChain& chain : springChains) {
        if (!chain.nodes.empty()) {
            chain.anchor = toFrame(translationOf(pose.world[size_t(chain.nodes.front())]), yawNow);
        }
    }
}

// Turns each chain root by the fraction counter of the bend: with 0.5, a 20 degree bend adds 10
// degrees, and with 0 the chain is left alone.
void Character::bendSpringRoots(const Quat& bend) {
    // The sign with positive w is the shorter turn, so the fraction is taken along that way.
    Quat q = bend.w < 0.0f ? Quat(-bend.w, -bend.x, -bend.y, -bend.z) : bend;
    for (SpringChain& chain : springChains) {
        if (chain.nodes.empty() || chain.counter <= 0.0f) {
            continue;
        }
        const float c = q.w;
        float w1 = 1.0f - chain.counter;
        float w2 = chain.counter;
        // Near identity sin(theta) approaches zero, so the plain linear weights are kept there;
        // the normalization below makes up the small error.
        if (1.0f - c > 1e-5f) {
            const float theta = std::acos(std::min(1.0f, c));
            w1 = std::sin((1.0f - chain.counter) * theta) / std::sin(theta);
            w2 = std::sin(chain.counter * theta) / std::sin(theta);
        }
        const Quat s{w1 + w2 * q.w, w2 * q.x, w2 * q.y, w2 * q.z};
        Quat& root = pose.rotations[size_t(chain.nodes.front())];
        root = quatNormalized(quatMultiply(s, root));
    }
}

// Steps every chain and writes new local rotations to the pose and to springOutput. Directions
// come from pose.world, which must hold the animated pose on entry and is not recomputed here.
void Character::updateSprings(float yawNow) {
    // Cleared before the early return, so no old overrides are left for reapplyPoseOverrides.
    springOutput.clear();
    if (springChains.empty()) {
        return;
    }
    const scene::Model& m = model();
    // A long frame is treated as 0.1 s at most; a zero step resets the chains below.
    const float h = std::clamp(world->worldDt, 0.0f, 0.1f);
    for (SpringChain& chain : springChains) {
        const size_t n = chain.nodes.size();
        if (n == 0) {
            continue;
        }
        for (size_t j = 0; j < n; ++j) {
            const Mat4& w = pose.world[size_t(chain.nodes[j])];
            chain.points[j] = toFrame(translationOf(w), yawNow);
            chain.worldDirs[j] = unitOrZero(turnedBy(w, chain.restDirs[j]));
            chain.frameDirs[j] = unitOrZero(toFrame(chain.worldDirs[j], yawNow));
        }
        float total = 0.0f;
        for (size_t j = 0; j < n; ++j) {
            // The last bone has no child to measure to, so it borrows the length before it, or 0.1
            // when it is the only one.
            chain.lengths[j] = j + 1 < n ? (chain.points[j + 1] - chain.points[j]).length()
                                         : (n >= 2 ? chain.lengths[n - 2] : 0.1f);
            total += chain.lengths[j];
        }
        // The horizontal direction from the chain root to the head. It stays zero when the head is
        // missing or straight above, and the push-out below then does nothing.
        Vec3 side{0, 0, 0};
        if (headBone >= 0) {
            const Vec3 toHead = toFrame(translationOf(pose.world[size_t(headBone)]), yawNow) - chain.points[0];
            if (toHead.x * toHead.x + toHead.z * toHead.z > 1e-8f) {
                side = Vec3{toHead.x, 0, toHead.z}.normalized();
            }
        }
        const Vec3 root = translationOf(pose.world[size_t(chain.nodes[0])]);

        Vec3 accel{0, 0, 0};
        // A jump of the root or anchor is a cut or teleport, not motion; differencing across it
        // would give a huge false acceleration.
        if (chain.history >= 1 &&
            ((root - chain.lastRoot).length() > kResetJump || (chain.anchor - chain.lastAnchor).length() > kResetJump)) {
            chain.offset = chain.velocity = Vec3{0, 0, 0};
            chain.history = 0;
        } else if (h <= 0.0f) {
            chain.offset = chain.velocity = Vec3{0, 0, 0};
            chain.history = 0;
        } else if (chain.history >= 2) {
            // The second difference needs two earlier samples, so acceleration stays zero on the
            // frame of a reset and the one after it.
            const float hh = h * h;
            const Vec3 anchorAccel =
                toModel(scaled(chain.anchor - scaled(chain.lastAnchor, 2.0f) + chain.prevAnchor, 1.0f / hh), yawNow);
            const Vec3 rootAccel = scaled(root - scaled(chain.lastRoot, 2.0f) + chain.prevRoot, 1.0f / hh);
            accel = toFrame(rootAccel - anchorAccel, yawNow);
            if (accel.length() > kMaxAcceleration) {
                accel = scaled(accel, kMaxAcceleration / accel.length());
            }
        }
        // The older sample must be saved before the newer one overwrites it.
        chain.prevRoot = chain.lastRoot;
        chain.lastRoot = root;
        chain.prevAnchor = chain.lastAnchor;
        chain.lastAnchor = chain.anchor;
        chain.history = std::min(chain.history + 1, 2);

        if (h > 0.0f) {
            const int steps = springSubSteps(h);
            const float step = h / float(steps);
            const float omega = 2.0f * 3.14159265f * chain.freq;
            for (int i = 0; i < steps; ++i) {
                // A damped spring in a frame that moves with the root, hence the minus on accel:
                // the tip lags behind. At 2.5 Hz omega is 15.7, so a steady acceleration of 10
                // holds the offset near -0.04. Damping of 1 is critical.
                const Vec3 force = scaled(chain.offset, -omega * omega) - scaled(chain.velocity, 2.0f * chain.damping * omega) -
                                   accel;
                // Velocity is updated first and the offset uses the new value, which is far more
                // stable than stepping both from the old state.
                chain.velocity = chain.velocity + scaled(force, step);
                chain.offset = chain.offset + scaled(chain.velocity, step);
            }
        }
        // Takes out the part of the offset that points toward the head. The matching velocity goes
        // too, or the next steps would drive the chain straight back in.
        if (dot(chain.offset, side) > 0.0f) {
            chain.offset = chain.offset - scaled(side, dot(chain.offset, side));
            if (dot(chain.velocity, side) > 0.0f) {
                chain.velocity = chain.velocity - scaled(side, dot(chain.velocity, side));
            }
        }
        const float radians = chain.maxDeg * 3.14159265f / 180.0f;
        // The furthest the tip may move sideways at maxDeg: 35 degrees and a length of 0.4 give
        // 0.23.
        const float limit = std::sin(radians) * total;
        const float reach = chain.offset.length();
        if (reach > limit && reach > 1e-6f) {
            chain.offset = scaled(chain.offset, limit / reach);
            // Halving the velocity keeps the chain from pressing on against the limit.
            chain.velocity = scaled(chain.velocity, 0.5f);
        }

        const int parent = nodeParent[size_t(chain.nodes[0])];
        Quat parentWorld = parent >= 0 ? quatFromMatrix(pose.world[size_t(parent)]) : Quat();
        const float cosMax = std::cos(radians);
        // Two walks run side by side: animated follows the clip's joints and bent the displaced
        // ones, both starting at the fixed root.
        Vec3 animated = chain.points[0];
        Vec3 bent = chain.points[0];
        float run = 0.0f;
        float largest = 0.0f;
        for (size_t j = 0; j < n; ++j) {
            const Vec3& cd = chain.frameDirs[j];
            const Vec3 t = animated + scaled(cd, chain.lengths[j]);
            run += chain.lengths[j];
            // The share of the offset grows along the chain and reaches 1 at the tip: four equal
            // bones take 0.25, 0.5, 0.75 and 1.
            const float f = total > 0.0f ? run / total : 0.0f;
            const Vec3 wanted = t + scaled(chain.offset, f) - bent;
            Vec3 d = wanted.lengthSquared() > 1e-12f ? scaled(wanted, 1.0f / wanted.length()) : cd;
            // Too large a turn is put back on the cone at exactly maxDeg around the animated
            // direction, keeping the side it leaned to.
            if (dot(d, cd) < cosMax) {
                d = scaled(unitOrZero(d - scaled(cd, dot(d, cd))), std::sqrt(std::max(0.0f, 1.0f - cosMax * cosMax))) +
                    scaled(cd, cosMax);
            }
            largest = std::max(largest, std::acos(std::clamp(dot(d, cd), -1.0f, 1.0f)) * 57.2958f);
            bent = bent + scaled(d, chain.lengths[j]);
            animated = t;
            const Vec3 D = toModel(d, yawNow).normalized();
            const int node = chain.nodes[j];
            // The smallest turn from the animated direction to the new one, applied over the
            // animated world rotation, so the bone's own twist survives.
            const Quat G = quatNormalized(
                quatMultiply(quatFromTo(chain.worldDirs[j], D), quatFromMatrix(pose.world[size_t(node)])));
            // Local to the parent's new rotation, carried along in parentWorld; the one in
            // pose.world is still unbent and would count the parent's turn twice.
            const Quat L = quatNormalized(quatMultiply(quatConjugate(parentWorld), G));
            pose.rotations[size_t(node)] = L;
            springOutput.emplace_back(node, L);
            parentWorld = G;
        }
        if (traceSprings()) {
            logInfo("spring {} {} t {:.3f} off {:.1f} deg end {:.3f} m a {:.1f}", def().id,
                    m.nodes[size_t(chain.nodes[0])].name, world->stageClock, largest, chain.offset.length(),
                    accel.length());
        }
    }
}

}  // namespace vexa::gameplay
