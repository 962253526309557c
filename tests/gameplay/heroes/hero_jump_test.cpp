// Jumps, back jumps and the walk loop: when a jump may start, where it lands, which kicks it
// takes, how the back jump waits in the air and what follows it, and how the walk wraps.
#include "hero_fixture.h"

#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero_traces.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

float feet(const Hero& h) { return h.pelvisPosition.y + h.footOffset; }

ClipInfo& clip(Hero& h, int heroClip) { return h.clips[size_t(h.clipIds[heroClip])]; }

// Steps until the hero is in the status (at most n steps); false when it never was.
bool stepUntil(HeroWorld& w, Hero& h, HeroStatus status, int n = 400) {
    for (int i = 0; i < n && h.status != status; ++i) {
        w.step(h, 1);
    }
    return h.status == status;
}

// One press of a button: down for a step, then up for a step.
void tap(HeroWorld& w, Hero& h, bool PlayerInput::*button) {
    w.input.*button = true;
    w.step(h, 1);
    w.input.*button = false;
    w.step(h, 1);
}

TEST(HeroJump, APressWhileFallingStartsOnlyNearTheFloor) {
    HeroWorld w;
    w.floorAndCrate();
    Hero& h = w.hero(w.pack("max"), {0, 0.5f, 0});
    w.step(h, 20);
    w.world.geometry.floorListCount[SectionCheckpoint] = 1;  // the crate goes from under it
    int presses = 0;
    for (int i = 0; i < 60 && h.status != HeroJump; ++i) {
        const float before = feet(h);
        w.input.jump = i % 2 == 0;
        w.step(h, 1);
        if (w.input.jump) {
            ++presses;
            EXPECT_EQ(h.status == HeroJump, before < h.groundY + 0.4f) << i << " feet " << before;
        }
    }
    EXPECT_EQ(h.status, HeroJump);
    EXPECT_GT(presses, 1);  // the first presses came too high
}

// Each jump lands in the move it started from, and a direction alone then walks, as it does
// after a turn and after a rise.
TEST(HeroJump, LandingsTurnsAndRisesLeaveADirectionToWalk) {
    struct Case {
        const char* name;
        std::function<void(HeroWorld&, Hero&)> start;
        HeroStatus after;  // the status the move ends in
    };
    const Case cases[] = {
        {"standing jump", [](HeroWorld& w, Hero& h) { tap(w, h, &PlayerInput::jump); }, HeroWaiting},
        {"walking jump",
         [](HeroWorld& w, Hero& h) {
             w.input.right = true;
             w.step(h, 30);
             tap(w, h, &PlayerInput::jump);
         },
         HeroWalking},
        {"running jump",
         [](HeroWorld& w, Hero& h) {
             w.input.right = w.input.run = true;
             w.step(h, 10);
             w.input.run = false;
             tap(w, h, &PlayerInput::jump);
         },
         HeroRunning},
        {"turn", [](HeroWorld&, Hero& h) { h.status = HeroTurning; }, HeroWaiting},
        {"rise",
         [](HeroWorld&, Hero& h) {
             h.status = HeroRising;
             h.hitKind = 4;
         },
         HeroWaiting},
    };
    for (const Case& c : cases) {
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        w.step(h, 20);
        c.start(w, h);
        if (c.after != HeroWaiting) {
            ASSERT_EQ(h.status, HeroJump) << c.name;
        }
        ASSERT_TRUE(stepUntil(w, h, c.after)) << c.name;
        EXPECT_NEAR(h.walkTime, 0.2f, 0.02f) << c.name;
        w.input = PlayerInput{};
        if (c.after == HeroWaiting) {
            w.input.right = true;  // straight away: walking, not running
            w.step(h, 1);
            EXPECT_EQ(h.status, HeroWalking) << c.name;
        }
    }
}

// The moving list serves a jump from a walk after the steering stopped; a second press of the
// same kick starts nothing new, and the other kick waits until the blend has passed its ready.
TEST(HeroJump, TheKicksOfTheStartingListOnceEach) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    w.step(h, 20);
    w.input.right = true;
    w.step(h, 30);
    tap(w, h, &PlayerInput::jump);
    ASSERT_EQ(h.status, HeroJump);
    ASSERT_EQ(h.jumpKind, 1);
    w.input.right = false;
    w.step(h, 12);  // the blend past the kick's ready of 0.5
    tap(w, h, &PlayerInput::kick);
    EXPECT_EQ(h.blendFrom, 9);  // the moving list's kick: jump kick 1
}

// With jump blows playing their clips, max's jump kick 1 plays its own clip: it blends in, plays
// on its own timeline posing the whole body, hands back to the jump's timeline after the landing
// and ends with the jump; without the change the kick is only mixed into the jump.
TEST(HeroJump, AJumpKickPlaysItsOwnClipThroughItsPhases) {
    for (bool on : {false, true}) {
        HeroWorld w;
        w.services.context.gameplayChanges.jumpBlowPlay = on;
        Hero& h = w.hero(w.pack("max"));
        w.step(h, 20);
        w.input.right = true;
        w.step(h, 30);
        tap(w, h, &PlayerInput::jump);
        ASSERT_EQ(h.status, HeroJump);
        w.input.right = false;
        w.step(h, 12);
        tap(w, h, &PlayerInput::kick);
        ASSERT_EQ(h.blendFrom, 9);
        EXPECT_EQ(h.jumpPlayState.mode, on ? 1 : 0);
        std::vector<int> modes;
        bool posedByTheKick = false;
        for (int i = 0; i < 300 && h.status == HeroJump; ++i) {
            w.step(h, 1);
            const int mode = h.jumpPlayState.mode;
            if (modes.empty() || modes.back() != mode) modes.push_back(mode);
            if (mode == 2 && !posedByTheKick) {
                // The kick's own timeline poses every bone.
                h.blendPreviousClip();
                EXPECT_TRUE(h.lowOverride);
                scene::Pose expected = h.pose;
                const ClipInfo& kick = clip(h, ClipJumpKick1);
                h.model().sample(h.model().animations[size_t(kick.animIndex)], h.jumpPlayState.time, expected);
                for (size_t n = 0; n < expected.rotations.size(); ++n) {
                    EXPECT_NEAR(std::abs(quatDot(h.pose.rotations[n], expected.rotations[n])), 1.0f, 1e-5f) << n;
                }
                EXPECT_GT(h.jumpPlayState.time, h.jumpPlay[0].entry);
                posedByTheKick = true;
            }
        }
        EXPECT_NE(h.status, HeroJump) << "landed";
        w.step(h, 1);
        EXPECT_EQ(h.jumpPlayState.mode, 0) << "the play ends with the jump";
        if (modes.back() != 0) modes.push_back(0);
        if (on) {
            EXPECT_EQ(modes.front(), 1);
            EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end() - 1)) << ::testing::PrintToString(modes);
            EXPECT_EQ(modes.back(), 0);
            EXPECT_TRUE(posedByTheKick);
            EXPECT_NE(std::find(modes.begin(), modes.end(), 3), modes.end()) << ::testing::PrintToString(modes);
        } else {
            EXPECT_EQ(modes, std::vector<int>{0});
        }
    }
}

TEST(HeroJump, ASecondPressOfAKickStartsNothingTheOtherWaitsForItsReady) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("lisa"));  // standing: kick is jump kick 3, punch jump kick 2 at ready 0.8
    w.step(h, 20);
    tap(w, h, &PlayerInput::jump);
    ASSERT_EQ(h.status, HeroJump);
    ASSERT_EQ(h.jumpKind, 0);
    w.step(h, 12);  // the blend past the kick's ready of 0.5
    tap(w, h, &PlayerInput::kick);
    ASSERT_EQ(h.blendFrom, 11);
    const float blend = h.blendProgress;
    tap(w, h, &PlayerInput::kick);
    EXPECT_EQ(h.blendFrom, 11);
    EXPECT_GT(h.blendProgress, blend);  // not restarted
    int early = 0;
    while (h.status == HeroJump && h.blendProgress <= 0.8f) {
        const float before = h.blendProgress;
        w.input.punch = true;
        w.step(h, 1);
        w.input.punch = false;
        if (before <= 0.8f) {
            ++early;
            EXPECT_EQ(h.blendFrom, 11) << before;
        }
        w.step(h, 1);
    }
    EXPECT_GT(early, 2);
    ASSERT_EQ(h.status, HeroJump);
    tap(w, h, &PlayerInput::punch);
    EXPECT_EQ(h.blendFrom, 10);
}

// The feet's height over the floor at each step of a jump, by the jump clip's time; kickWith,
// when set, is pressed once the blend into the jump is done (past every kick's ready).
std::vector<std::pair<float, float>> jumpHeights(const char* hero, bool walking, bool PlayerInput::*kickWith,
                                                 int& kick) {
    HeroWorld w;
    Hero& h = w.hero(w.pack(hero));
    w.step(h, 20);
    if (walking) {
        w.input.right = true;
        w.step(h, 30);
    }
    tap(w, h, &PlayerInput::jump);
    w.input.right = false;
    for (int i = 0; i < 40 && h.blendProgress < 1.0f; ++i) {
        w.step(h, 1);
    }
    if (kickWith) {
        tap(w, h, kickWith);
    }
    kick = h.blendFrom;
    std::vector<std::pair<float, float>> heights;
    for (int i = 0; i < 400 && h.status == HeroJump; ++i) {
        heights.push_back({clip(h, ClipJump).runTime, feet(h) - h.groundY});
        w.step(h, 1);
    }
    return heights;
}

// A jump kick plays its own airborne clip over the jump: the body stays as high as in a jump
// without the kick, from the kick's start to the landing, for the standing and the moving
// kicks and the punch of every hero.
TEST(HeroJump, AKickInTheAirKeepsTheJumpsHeight) {
    struct Case {
        bool walking;
        bool PlayerInput::*button;
    };
    const Case cases[] = {{false, &PlayerInput::kick}, {false, &PlayerInput::punch}, {true, &PlayerInput::kick}};
    for (const char* hero : {"max", "alfred", "bruce", "lisa"}) {
        for (const Case& c : cases) {
            int plainCode = 0, kick = 0;
            const auto plain = jumpHeights(hero, c.walking, nullptr, plainCode);
            const auto kicked = jumpHeights(hero, c.walking, c.button, kick);
            SCOPED_TRACE(std::string(hero) + " kick " + std::to_string(kick));
            ASSERT_GE(kick, 9);
            ASSERT_LE(kick, 11);
            float plainTop = 0.0f, kickTop = 0.0f;
            for (const auto& p : plain) {
                plainTop = std::max(plainTop, p.second);
            }
            size_t j = 0;
            for (const auto& [time, height] : kicked) {
                kickTop = std::max(kickTop, height);
                while (j + 1 < plain.size() && plain[j + 1].first <= time) {
                    ++j;
                }
                if (plain[j].first == time) {
                    EXPECT_GT(height, plain[j].second - 0.15f) << "at the jump's time " << time;
                }
            }
            EXPECT_GT(plainTop, 0.9f);
            EXPECT_GT(kickTop, plainTop - 0.15f);
        }
    }
}

// The clip stops at its hit time while the hero comes down from the top of the leap, and the
// fall from there is smooth: it starts in the step the clip reaches its hit time.
TEST(HeroBackJump, TheClipWaitsAtItsHitTimeWhileTheFeetAreHigh) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    w.step(h, 20);
    tap(w, h, &PlayerInput::backJump);
    ASSERT_EQ(h.status, HeroBackJump);
    EXPECT_NEAR(h.sinceHit, h.def().hurt.unhitTime - 0.15f + 0.0125f, 1e-4f);  // one step later
    const ClipInfo& c = clip(h, ClipBackJump);
    int waits = 0;
    float highest = 0.0f;
    while (h.status == HeroBackJump) {
        const float t = c.runTime;
        const float before = feet(h);
        w.step(h, 1);
        highest = std::max(highest, feet(h));
        EXPECT_GT(feet(h), before - 0.15f) << "a drop at t=" << t;
        if (h.status == HeroBackJump && c.runTime == t) {
            ++waits;
            EXPECT_GE(t, c.hitTime);
            EXPECT_GE(feet(h), h.groundY + 0.25f - 0.1f) << t;  // within a step's fall of the mark
        }
    }
    EXPECT_GT(highest, h.groundY + 0.5f);
    EXPECT_GT(waits, 3);
    EXPECT_EQ(h.status, HeroWaiting);
}

TEST(HeroBackJump, TheRunBlowButtonHeldThroughItStrikesAtItsEnd) {
    for (bool heldThrough : {true, false}) {
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));  // max's run blow is his kick
        w.step(h, 20);
        tap(w, h, &PlayerInput::backJump);
        ASSERT_EQ(h.status, HeroBackJump);
        w.input.kick = true;
        w.step(h, 10);
        w.input.kick = heldThrough;
        test::LogCapture log;
        stepUntil(w, h, heldThrough ? HeroRunBlow : HeroWaiting);
        EXPECT_EQ(h.status, heldThrough ? HeroRunBlow : HeroWaiting);
        EXPECT_EQ(log.contains("hero run blow after a back jump (kick)"), heldThrough) << log.text();
    }
}

TEST(HeroMoves, TheWalkWrapsByItsOvershootOnlyWithSeamlessLoops) {
    for (bool seamless : {true, false}) {
        HeroWorld w;
        w.services.context.gameplayChanges.seamlessLoops = seamless;
        Hero& h = w.hero(w.pack("max"));
        w.step(h, 20);
        w.input.right = true;
        w.step(h, 10);
        ASSERT_EQ(h.status, HeroWalking);
        ClipInfo& walk = clip(h, ClipWalk);
        walk.runTime = walk.end - 0.005f;
        w.step(h, 1);
        EXPECT_NEAR(walk.runTime, walk.start + (seamless ? 0.0075f : 0.0f), 1e-5f) << seamless;
    }
}

}  // namespace
}  // namespace vexa::gameplay
