/*
 * Records where a limb has been in a small ring of keys and shows the keys as sprites whose frame
 * is the key's age. build() fills the sprite sets and has to succeed before the other calls have
 * any effect. start() then arms a trail, update() samples the limb, ages the keys and hands them
 * to the sprite set, and draw() queues the active sets. stopAll() only ends the sampling; later
 * updates let the keys run out and switch the trail off.
 */
#include "render/fx/limb_trails.h"

#include "render/fx/gfx_library.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {
namespace {

// Neither key count may exceed LimbTrail::kKeys, the size of the array that both variants share.
constexpr int kRibbonKeys = 15;
constexpr int kFlashKeys = 10;
constexpr float kKeySpacing = 0.06666667f;   // seconds between ribbon keys
constexpr float kSampleSeconds = 0.01f;      // a sample only after more than this
constexpr int kRibbonType = 6;               // "general.Gfx7Frame"
constexpr int kFlashType = 5;                // "general.Gfx6Frame"
constexpr float kFar = -1000000.0f;          // far below the world: keys not yet written

uint32_t channelByte(float channel) { return static_cast<uint32_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }

int keyCount(const LimbTrail& trail) { return trail.variant == 0 ? kRibbonKeys : kFlashKeys; }

// Writes this sample's keys; with midpoints the point halfway to the previous key comes first.
void storeSample(LimbTrail& trail, const Vec3& p, int n) {
    // Slot 0 gets no midpoint, since the previous key then sits at the ring's end. With 10 keys
    // head runs 0, 1, 3, 5, 7, 9; at 9 only the midpoint fits, the sample itself is dropped and
    // head wraps to 0.
    if (trail.midpoints && trail.head > 0) {
        const Vec3& before = trail.keys[trail.head - 1].position;
        trail.keys[trail.head] = TrailKey{0, Vec3((p.x + before.x) * 0.5f, (p.y + before.y) * 0.5f,
                                                 (p.z + before.z) * 0.5f)};
        if (trail.head < n - 1) {
            trail.keys[trail.head + 1] = TrailKey{0, p};
        }
        trail.head += 2;
    } else {
        trail.keys[trail.head] = TrailKey{0, p};
        trail.head += 1;
    }
    if (trail.head >= n) {
        trail.head = 0;
    }
}

// Ages every key; returns how many have reached the last frame.
int ageKeys(LimbTrail& trail, int n) {
    int expired = 0;
    for (int k = 0; k < n; ++k) {
        TrailKey& key = trail.keys[k];
        key.age += 1;
        // Age is a frame index, so it is held at n - 1. A running trail keeps such a key in place
        // until its slot is rewritten, while a stopping one moves it out of sight.
        if (key.age >= n) {
            key.age = n - 1;
            ++expired;
            if (trail.stopping) {
                key.position = Vec3(kFar, kFar, kFar);
            }
        }
    }
    return expired;
}

}  // namespace

// An unlisted name gives a grey: key 0 of 15 has e = 0.2 and yields 0xFF333333, key 14 yields
// 0xFF030303. Alpha stays 255, so the fade is in the colour alone.
uint32_t trailColor(const std::string& heroName, int j, int n) {
    const float f = static_cast<float>(j) / static_cast<float>(n);
    const float d = 1.0f - f;
    const float e = d / 5.0f;
    float r = e, g = e, b = e;
    if (heroName == "max") {
        r = d / 18.0f;
        g = d * d / 6.0f;
        b = d / 6.0f;
    } else if (heroName == "bruce") {
        r = e * d / 1.2f;
        g = e * d;
        b = e / (d + 0.9f);
    } else if (heroName == "alfred") {
        r = e;
        // Green is f times red: none at key 0, then a growing share, which shifts the fading trail
        // from red towards yellow.
        g = f * e;
        b = 0.0f;
    } else if (heroName == "lisa") {
        r = e / (d + 0.9f);
        g = e / (d + 0.9f);
        b = e * d;
    }
    return 0xFF000000u | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

LimbTrails::LimbTrails() {
    // A failure part way destroys the sets made so far, flash sets first, each array from its
    // last handle to its first: the members' own destruction order.
    for (int i = 0; i < kTrails; ++i) {
        ribbonSets[i] = fx::SpriteSet::create();
    }
    for (int i = 0; i < kTrails; ++i) {
        flashSets[i] = fx::SpriteSet::create();
    }
}

LimbTrails::~LimbTrails() = default;

fx::SpriteSet* LimbTrails::currentSet(int trail) const {
    return trails[trail].variant == 0 ? ribbonSets[trail].get() : flashSets[trail].get();
}

void LimbTrails::build(const fx::GfxLibrary& library, const std::string& heroName) {
    const std::vector<fx::SpriteFrame>& ribbon = library.effects[kRibbonType];
    if (ribbon.empty()) {
        return;
    }
    for (int i = 0; i < kTrails; ++i) {
        fx::SpriteSet* set = ribbonSets[i].get();
        fx::SpriteSet::clear(set);
        // Each trail takes its own frame and the last one is repeated when there are too few: two
        // frames serve the trails as 0, 1, 1, 1.
        const fx::SpriteFrame& source = ribbon[std::min<size_t>(i, ribbon.size() - 1)];
        for (int j = 0; j < kRibbonKeys; ++j) {
            fx::SpriteFrame frame = source;
            const uint32_t argb = trailColor(heroName, j, kRibbonKeys);
            for (render::DrawVertex& v : frame.vertices) {
                v.color = argb;
            }
            fx::SpriteSet::addKey(set, static_cast<float>(j) * kKeySpacing, frame);
        }
        fx::SpriteSet::setActive(set, false);
        fx::SpriteSet::setDrawOrder(set, 7);
        fx::fillEffect(library, flashSets[i].get(), kFlashType);
        fx::SpriteSet::setActive(flashSets[i].get(), false);
    }
    const uint32_t first = trailColor(heroName, 0, kRibbonKeys);
    color[0] = static_cast<float>((first >> 16) & 0xFFu) / 255.0f;
    color[1] = static_cast<float>((first >> 8) & 0xFFu) / 255.0f;
    color[2] = static_cast<float>(first & 0xFFu) / 255.0f;
    built = true;
}

void LimbTrails::start(int trail, int variant, int limb, bool midpoints) {
    if (!built || trail < 0 || trail >= kTrails || limb < 0) {
        return;
    }
    LimbTrail& t = trails[trail];
    // The old set must be switched off before variant is overwritten, because currentSet() picks
    // the set by variant.
    if (t.active) {
        fx::SpriteSet::setActive(currentSet(trail), false);
    }
    t.limb = limb;
    t.timer = 0.0f;
    t.head = 0;
    t.active = true;
    t.stopping = false;
    t.midpoints = midpoints;
    t.variant = variant;
    // Keeps draw() from reporting a trail point left over from the previous use.
    t.hasSample = false;
    for (TrailKey& key : t.keys) {
        key = TrailKey{0, Vec3(0.0f, kFar, 0.0f)};
    }
    fx::SpriteSet::setActive(currentSet(trail), true);
}

// Idle trails are marked too, which is harmless because start() clears the flag.
void LimbTrails::stopAll() {
    for (LimbTrail& t : trails) {
        t.stopping = true;
    }
}

// A trail that is only fading out does not count.
bool LimbTrails::anyActive() const {
    return std::any_of(std::begin(trails), std::end(trails),
                       [](const LimbTrail& t) { return t.active && !t.stopping; });
}

void LimbTrails::update(float dt, const LimbPosition& position) {
    if (!built) {
        return;
    }
    for (int i = 0; i < kTrails; ++i) {
        LimbTrail& t = trails[i];
        if (!t.active) {
            continue;
        }
        const int n = keyCount(t);
        t.timer += dt;
        // The timer restarts from zero, so one call takes at most one sample and ages count
        // samples, not seconds. At 60 updates a second each update samples; at 240 every third
        // does.
        if (t.timer > kSampleSeconds) {
            t.timer = 0.0f;
            const Vec3 p = position(t.limb);  // an empty function throws std::bad_function_call
            t.lastSample = p;
            t.hasSample = true;
            if (!t.stopping) {
                storeSample(t, p, n);
            }
            // Fresh keys keep the expired count below this while the trail runs, so it is reached
            // only after stopping.
            if (ageKeys(t, n) >= n - 1) {
                fx::SpriteSet::setActive(currentSet(i), false);
                t.active = false;
            }
        }
        // The keys are placed quads as they stand: frame = age, offset = position.
        fx::SpriteSet::setQuads(currentSet(i), reinterpret_cast<const fx::PlacedQuad*>(t.keys), n);
    }
}

void LimbTrails::draw(render::RenderWorld& world) {
    if (!built) {
        return;
    }
    for (int i = 0; i < kTrails; ++i) {
        const LimbTrail& t = trails[i];
        if (!t.active) {
            continue;
        }
        fx::SpriteSet::draw(currentSet(i), world);
        // Flash trails, fading trails and trails without a sample yet are drawn but not reported.
        if (t.variant == 0 && !t.stopping && t.hasSample) {
            world.trailPoints.push_back(TrailPoint{this, i, t.lastSample, {color[0], color[1], color[2]}});
        }
    }
}

}  // namespace vexa::gameplay
