// MrDrug on the bosses' bench: the pack's mrdrug added to the arena.
#pragma once

#include "boss_bench.h"
#include "gameplay/bosses/mrdrug.h"

namespace vexa::gameplay {

// The pack's mrdrug; behaviour 5 starts him waiting.
inline MrDrug& addMrDrug(BossBench& bench, const Vec3& pos, int behaviour = 5, float dir = 0.0f) {
    Enemy& e = bench.arena.add(pos, dir, nlohmann::json::object(), {}, behaviour, "mrdrug");
    MrDrug* boss = dynamic_cast<MrDrug*>(&e);
    if (!boss) throw std::runtime_error("the pack's mrdrug is no MrDrug");
    return *boss;
}

}  // namespace vexa::gameplay
