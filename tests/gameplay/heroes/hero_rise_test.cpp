// Every hero of the pack gets up from every knock-down: the fall back from a blow in front and
// the fall forward from one behind, on the ground and on a raised floor, and the flight after an
// enemy's counter-throw. Each case must reach Rising and then Waiting, standing on its floor.
#include "hero_fixture.h"

#include "gameplay/characters/take_request.h"
#include "gameplay/heroes/hero_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::gameplay {
namespace {

enum class Knock { FromFront, FromBehind, CounterThrow };

struct RiseCase {
    const char* name;
    Knock knock;
    float floorTop;  // the top of the floor the hero stands on
};

const RiseCase kCases[] = {
    {"fallback on the ground", Knock::FromFront, 0.0f},
    {"fallforward on the ground", Knock::FromBehind, 0.0f},
    {"fallback on a raised floor", Knock::FromFront, 1.0f},
    {"fallforward on a raised floor", Knock::FromBehind, 1.0f},
    {"counter-throw flight on the ground", Knock::CounterThrow, 0.0f},
    {"counter-throw flight on a raised floor", Knock::CounterThrow, 1.0f},
};

// The ground at y 0 and, for a raised case, a wide floor of that top under the whole arena.
void floorsFor(StageGeometry& g, float top) {
    StageGeometry::makeFloor(g.floors[0], -1, -20, -20, 20, -20, 20, 20, -20, 20, 0.0f);
    StageGeometry::makeFloor(g.floors[1], 7, -8, -8, 8, -8, 8, 8, -8, 8, top);
    g.floorCount = top > 0.0f ? 2 : 1;
    g.floorLists[SectionCheckpoint][0] = 0;
    g.floorLists[SectionCheckpoint][1] = 1;
    g.floorListCount[SectionCheckpoint] = g.floorCount;
}

Blow knockDownBlow(const Hero& h, bool behind) {
    Blow b;
    b.power = 10;  // above 7: a knock-down from the front, above 4 from behind
    b.blowId = 3;
    b.facing = behind ? h.facing : h.facing + 3.1416f;
    b.radius = 0.05f;
    b.count = 1;
    b.sources[0] = h.bonePosition(h.pelvisBone);
    return b;
}

// The enemy's counter-throw as a held enemy answers it: the hero holding it is taken.
void counterThrow(Hero& h) {
    h.status = HeroHolding;
    h.holdMove = -1;
    TakeRequest r;
    r.power = 8;
    r.angle = h.facing + 3.1416f;
    h.take(r);
}

// Steps while the hero keeps the status, at most n steps; the steps taken.
int stepWhile(test::HeroWorld& w, Hero& h, int status, int n) {
    int steps = 0;
    while (h.status == status && steps < n) {
        w.step(h, 1);
        ++steps;
    }
    return steps;
}

// One hero through one case.
void risesFrom(const char* name, const RiseCase& c) {
    test::HeroWorld w;
    floorsFor(w.world.geometry, c.floorTop);
    Hero& h = w.hero(w.pack(name), {0, c.floorTop, 0});
    w.step(h, 160);  // standing, and past the time a hit is refused after the start
    ASSERT_EQ(h.status, HeroWaiting);
    const float standing = h.position.y;
    if (c.knock == Knock::CounterThrow) {
        counterThrow(h);
        ASSERT_EQ(h.status, HeroTaked);
    } else {
        ASSERT_EQ(h.hit(knockDownBlow(h, c.knock == Knock::FromBehind)), 1);
        ASSERT_EQ(h.hitKind, c.knock == Knock::FromFront ? 4 : 5);
    }
    const int knockedStatus = h.status;
    const int down = stepWhile(w, h, knockedStatus, 400);  // 5 s
    ASSERT_EQ(h.status, HeroRising) << "still " << heroStatusName(knockedStatus) << " after " << down << " steps";
    stepWhile(w, h, HeroRising, 400);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.hitKind, 0);
    w.step(h, 40);
    EXPECT_NEAR(h.position.y, standing, 0.05f) << "the hero stands on its floor again";
    EXPECT_GT(h.life, 0);
}

TEST(HeroRise, EveryHeroRisesFromEveryKnockDown) {
    for (const char* name : heroNames) {
        for (const RiseCase& c : kCases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            risesFrom(name, c);
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
