// The hero's own blows in its model's "hits": the near punch row's three blows, one that reaches
// past its blow's end, one with a second, later hit, and one of two spheres of different reach.
#include "pack.h"

namespace content {

namespace {

using nlohmann::json;

json sphere(const char* bone, double tolSq) { return {{"bone", bone}, {"tolSq", tolSq}}; }

}  // namespace

json withHeroHits(json extras) {
    json& hits = extras["hits"];
    // The left jab's hit lasts into the right cross (blow 0 ends at 0.4 s).
    hits["combo1.0"] = {{"power", 3}, {"from", 0.1}, {"to", 0.6}, {"spheres", {sphere("BIP01 L Hand", 0.1)}}};
    // The right cross, then its follow-through with the forearm.
    hits["combo1.1"] = {
        {{"power", 4}, {"from", 0.45}, {"to", 0.7}, {"warp", "small"}, {"spheres", {sphere("BIP01 R Hand", 0.1)}}},
        {{"power", 2}, {"from", 0.5}, {"to", 0.7}, {"spheres", {sphere("BIP01 R Forearm", 0.1)}}}};
    // The uppercut: the fist reaches little, the forearm behind it more.
    hits["combo1.2"] = {{"power", 6},
                        {"from", 0.8},
                        {"to", 1.1},
                        {"spheres", {sphere("BIP01 R Hand", 0.05), sphere("BIP01 R Forearm", 0.3)}}};
    return extras;
}

}  // namespace content
