// What the fighters need for holds and throws: a holder's reach and a held body's lean on the
// model's root, alfred's own throw hits, and the enemies' held, held-hit and thrown clips.
#include "pack.h"

#include <string>

namespace content {

using nlohmann::json;

json withHoldReach(json extras, const HoldReach& hold) {
    extras["holdReach"] = {{"front", hold.reachFront}, {"back", hold.reachBack}};
    extras["heldLean"] = {{"front", hold.leanFront}, {"back", hold.leanBack}};
    return extras;
}

// Alfred's front throw away carries no power of its own; his throw from behind strikes with the
// fist and the forearm.
json withThrowHits(json extras) {
    json& hits = extras["hits"];
    hits["throw1"] = {{"off", true}};
    hits["throw3"] = {{"power", 20},
                      {"from", 0.14},
                      {"to", 0.3},
                      {"warp", "strong"},
                      {"spheres", {{{"bone", "BIP01 R Hand"}, {"tolSq", 0.15}}, {{"bone", "BIP01 R Forearm"}, {"tolSq", 0.25}}}}};
    return extras;
}

// Held on guard from the front or doubled up from behind; two held hits that outlast a hold
// blow; seven thrown flights that tumble to the floor, waiting in the air from their hit time.
void addHeldClips(json& anims) {
    anims["guardheld"] = {{"start", 0}, {"end", 0.5}, {"hitTime", 0.2}, {"endHit", 0.4}};
    anims["guardheldback"] = {{"start", 0}, {"end", 0.6}, {"hitTime", 0.25}, {"endHit", 0.45}};
    anims["hitheld1"] = {{"start", 0.05}, {"end", 0.6}, {"hitTime", 0.25}, {"endHit", 0.5}};
    anims["hitheld2"] = {{"motion", "hitstrong"}, {"start", 0}, {"end", 0.55}, {"hitTime", 0.2}, {"endHit", 0.45}};
    // The knock forward out of a hold falls and rises as the fall backward does.
    anims["fallforward"] = {{"start", 0.02}, {"end", 1.2}, {"hitTime", 0.72}, {"endHit", 1.02}};
    anims["riseforward"] = {{"start", 0.02}, {"end", 1.1}, {"hitTime", 0.62}, {"endHit", 0.92}};
    for (int i = 3; i <= 9; ++i) {
        anims["hitheld" + std::to_string(i)] = {
            {"motion", "fallback"}, {"start", 0}, {"end", 1.2}, {"hitTime", 0.3}, {"endHit", 0.7}};
    }
}

}  // namespace content
