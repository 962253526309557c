// LimbTrails: the swing trails of one fighter's limbs during blows. Up to four trails follow a
// hand, a foot or a weapon point, each leaving a fading ribbon of camera-facing sprites.
#pragma once

#include "core/math/vec3.h"
#include "render/fx/limb_positions.h"
#include "render/fx/sprite_set.h"
#include "render/render_world.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa::fx {
struct GfxLibrary;
}

namespace vexa::gameplay {

// One key of a trail; laid out exactly as a placed sprite quad (age as the frame index, the
// position as the offset), so the keys are handed to the sprite set as they are.
struct TrailKey {
    int32_t age = 0;
    Vec3 position;
};
static_assert(sizeof(TrailKey) == sizeof(fx::PlacedQuad) && offsetof(TrailKey, age) == offsetof(fx::PlacedQuad, frame) &&
                  offsetof(TrailKey, position) == offsetof(fx::PlacedQuad, offset),
              "a trail key is a placed quad");

struct LimbTrail {
    static constexpr int kKeys = 15;

    bool active = false;
    bool stopping = false;   // no new keys: the trail fades out and ends
    bool midpoints = false;  // each sample also adds the midpoint to the previous key
    int32_t variant = 0;     // 0 the hero's 15-key ribbon, else a 10-key flash ribbon
    int32_t limb = -1;       // handed to the position function
    int32_t head = 0;        // the key slot written next
    Vec3 lastSample;         // limb position of the latest sample
    bool hasSample = false;
    float timer = 0.0f;      // seconds since the latest sample
    TrailKey keys[kKeys];
};

// The hero's trail colour (ARGB) for key j of n: darker with j, so older keys fade away.
uint32_t trailColor(const std::string& heroName, int j, int n);

// What a ribbon trail reports to the RenderWorld's first extension list.
using TrailPoint = render::TrailPoint;

class LimbTrails {
public:
    static constexpr int kTrails = 4;

    LimbTrails();
    ~LimbTrails();
    LimbTrails(const LimbTrails&) = delete;
    LimbTrails& operator=(const LimbTrails&) = delete;

    // Loads the ribbons from type 6 of the library in the hero's colours, the flashes from
    // type 5; without type-6 frames the trails stay unbuilt and do nothing.
    void build(const fx::GfxLibrary& library, const std::string& heroName);
    // Starts (or restarts) trail 0 .. 3 on a limb of 0 or more.
    void start(int trail, int variant, int limb, bool midpoints);
    void stopAll();
    bool anyActive() const;
    // dt in seconds; position gives a limb's current world position.
    void update(float dt, const LimbPosition& position);
    void draw(render::RenderWorld& world);

    LimbTrail trails[kTrails];
    fx::SpriteSet::Handle ribbonSets[kTrails];  // variant 0
    fx::SpriteSet::Handle flashSets[kTrails];   // the other variant
    bool built = false;
    float color[3] = {1.0f, 1.0f, 1.0f};        // the hero's colour at key 0

private:
    fx::SpriteSet* currentSet(int trail) const;
};

}  // namespace vexa::gameplay
