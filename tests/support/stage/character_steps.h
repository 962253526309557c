// Steps a stage's characters alone, without the stage's own step: the world's clocks advance as
// the stage step sets them (1/80 s), then every hero and every enemy updates, over copies of the
// lists so a character removed or added meanwhile does not upset the loop. No wave, director or
// corpse step changes the lists under the test.
#pragma once

#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_world.h"

#include <vector>

namespace vexa::test {

inline void stepCharacters(gameplay::StageWorld& w, int n = 1) {
    for (int i = 0; i < n; ++i) {
        w.worldDt = 0.0125f;
        w.k = 1.0f;
        w.stageClock += w.worldDt;
        for (gameplay::Hero* h : std::vector<gameplay::Hero*>(w.heroes)) h->update();
        for (gameplay::Enemy* e : std::vector<gameplay::Enemy*>(w.enemies)) e->update();
    }
}

}  // namespace vexa::test
