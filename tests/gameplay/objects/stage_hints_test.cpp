// The stage hints on the pack's arrows and Powups.bmp: blinking and lifetimes of signs and
// arrows, the switches' changes, releases and their log lines, the ring of slots, and what the
// draw hands the frame (sprites, the GO sign on the screen, the arrows' instances).
#include "gameplay/objects/stage_hints.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

// Drives StageHints directly: signs and arrows are added, update moves their clocks on, release
// reports a checkpoint, and draw fills a RenderWorld that the tests read back. The three switches
// go into the context's gameplayChanges before load, and each test turns on only those it is
// about. Blinking hints end on a blink tick, not at the exact end of their duration, so the
// expected times are rounded up to the next tick. Signs and arrows sit in fixed slots, which the
// tests read by index.
struct Switches {
    bool untilCheckpoint = false;
    bool steady = false;
    bool goOnScreen = false;
};

// One loaded set of hints with its own services. The services are declared first and so are
// destroyed last, after the hints loaded from their context.
struct Hints {
    explicit Hints(Switches s = {}) {
        services.context.gameplayChanges.hintsUntilCheckpoint = s.untilCheckpoint;
        services.context.gameplayChanges.steadyGuideArrows = s.steady;
        services.context.gameplayChanges.goOnScreen = s.goOnScreen;
        // The switches have to be set by now: the GO picture, for one, is loaded only when
        // goOnScreen is on.
        loaded = hints.load(services.context);
    }
    // Clears the world first, so the counts cover this one draw. The reference stays good as long
    // as this object lives.
    render::RenderWorld& draw() {
        services.renderWorld.clear();
        hints.draw(services.renderWorld);
        return services.renderWorld;
    }
    HeadlessServices services;
    StageHints hints;
    bool loaded = false;
};

// Seconds stepped by dt until the record is no longer active (at most limit seconds), and the
// step counts between the changes of its visibility.
template <typename Record>
float lifetime(StageHints& hints, const Record& r, float dt, float limit, std::vector<int>* flips = nullptr) {
    // The record is a reference into the hints' own slots, so each update below changes it in
    // place.
    bool last = r.visible;
    int since = 0;
    float t = 0.0f;
    // The limit ends the loop for a hint that is held until a checkpoint.
    while (r.active && t < limit) {
        hints.update(dt);
        t += dt;
        ++since;
        // The step that ends the record is not counted as a blink, so the list holds only changes
        // made while it was up.
        if (r.active && r.visible != last) {
            if (flips) {
                flips->push_back(since);
            }
            last = r.visible;
            since = 0;
        }
    }
    return t;
}

TEST(StageHints, LoadFindsTheThreeArrowsAndCutsTheSevenFrames) {
    Hints h;
    ASSERT_TRUE(h.loaded);
    for (int k = 0; k < 3; ++k) {
        // findNode gives a negative index for a missing node, so 0 and up means found.
        EXPECT_GE(h.hints.arrowNodes[k], 0) << k;
        EXPECT_EQ(h.hints.arrowMaterials[k].technique, "KOVR_1LTAtx");
    }
    const fx::SpriteFrame& go = h.hints.frames[0];
    ASSERT_NE(go.texture, nullptr);  // Powups.bmp
    // (left, top), (left, bottom), (right, bottom), (right, top), the top at the smaller v.
    EXPECT_FLOAT_EQ(go.vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(go.vertices[0].y, 0.35f);
    // Texture coordinates are pixels of a picture 256 high and wide: this frame runs from row 66
    // to row 96.
    EXPECT_FLOAT_EQ(go.vertices[0].v, 66.0f / 256.0f);
    EXPECT_FLOAT_EQ(go.vertices[2].u, 206.0f / 256.0f);
    EXPECT_FLOAT_EQ(go.vertices[2].v, 96.0f / 256.0f);
    EXPECT_EQ(go.vertices[1].color, 0xFF8F8F8Fu);
    EXPECT_FLOAT_EQ(h.hints.frames[6].vertices[3].u, 175.0f / 256.0f);  // player 4's mark
    EXPECT_EQ(h.hints.goSign, nullptr);  // only with goOnScreen
}

TEST(StageHints, SignsBlinkEveryFifthAndArrowsEveryThirdOfASecond) {
    struct Case {
        bool arrow;
        float seconds;
        int stepsPerBlink;  // of 0.1 s
        float lifetime;     // the first blink tick at or after the duration
    };
    // Signs tick every 0.2 s and arrows every 0.3 s, and a hint ends at a tick. 4.9 s ends at tick
    // 25, which is 5.0 s; 5.1 s at tick 26, 5.2 s; an arrow of 10 s at tick 34, 10.2 s. An arrow
    // of 2.9 s is cut to 2 s first and ends at tick 7, 2.1 s.
    const Case cases[] = {{false, 4.9f, 2, 5.0f}, {false, 5.1f, 2, 5.2f}, {true, 10.0f, 3, 10.2f}, {true, 2.9f, 3, 2.1f}};
    for (const Case& c : cases) {
        Hints h;
        std::vector<int> flips;
        float t = 0.0f;
        if (c.arrow) {
            h.hints.addArrow(0, {1, 0, 2}, 0.0f, c.seconds, 0.0f, 0.0f);
            t = lifetime(h.hints, h.hints.arrows[0], 0.1f, 30.0f, &flips);
        } else {
            h.hints.addSign(1, {1, 2, 3}, c.seconds);
            t = lifetime(h.hints, h.hints.signs[0], 0.1f, 30.0f, &flips);
        }
        // Half a step of slack takes up the rounding of the summed time without letting a whole
        // step slip through.
        EXPECT_NEAR(t, c.lifetime, 0.05f) << c.arrow << " " << c.seconds;
        // Without a change of visibility the loop below would check nothing.
        ASSERT_FALSE(flips.empty());
        for (int n : flips) {
            EXPECT_EQ(n, c.stepsPerBlink) << c.arrow << " " << c.seconds;
        }
    }
    Hints h;
    h.hints.addArrow(0, {}, 0.0f, 2.9f, 0.0f, 0.0f);
    EXPECT_EQ(h.hints.arrows[0].duration, 2.0f);  // whole seconds
}

TEST(StageHints, UntilTheCheckpointKindsZeroToTwoWaitForItsRelease) {
    LogCapture log;
    Hints h({true, false, false});
    h.hints.addSign(1, {}, 4.9f);
    h.hints.addSign(4, {}, 4.9f);  // a player's mark: never held
    // Stepping the player's mark also steps the held sign, so 5 s of its clock are gone
    // afterwards; the 50 updates below make it 10 s.
    EXPECT_NEAR(lifetime(h.hints, h.hints.signs[1], 0.1f, 30.0f), 5.0f, 0.05f);
    EXPECT_TRUE(h.hints.signs[0].active);
    for (int i = 0; i < 50; ++i) {
        h.hints.update(0.1f);
    }
    EXPECT_TRUE(h.hints.signs[0].active);  // 10 s and still blinking
    h.hints.release(2);
    EXPECT_TRUE(log.contains("stage hints: checkpoint 2 reached, 0 arrow(s) and 1 sign(s) blinking for 10.0 s released"));
    // The release starts the sign's time over: 4.9 s again, ending at the tick at 5.0 s.
    EXPECT_NEAR(lifetime(h.hints, h.hints.signs[0], 0.1f, 30.0f), 5.0f, 0.05f);  // its whole time again
}

TEST(StageHints, HeldArrowsLetGoAtTheCheckpointAndTheClockLogsWhenTheyAreGone) {
    LogCapture log;
    Hints h({true, false, false});
    h.hints.addArrow(1, {}, 0.0f, 3.0f, 0.0f, 0.0f);
    // 4 s, past the arrow's own 3 s: only the missing checkpoint keeps it up.
    for (int i = 0; i < 40; ++i) {
        h.hints.update(0.1f);
    }
    EXPECT_TRUE(h.hints.arrows[0].active);
    h.hints.release(0);
    EXPECT_TRUE(log.contains("stage hints: checkpoint 0 reached, 1 arrow(s) and 0 sign(s) blinking for 4.0 s released"));
    // The clock starts at 0 with the release and goes back to -1 once the arrows are gone.
    EXPECT_EQ(h.hints.releaseClock, 0.0f);
    lifetime(h.hints, h.hints.arrows[0], 0.1f, 5.0f);  // gone at the next blink tick
    // The ticks lie at 3.9 s and 4.2 s and the release came at 4.0 s, hence 0.20 s.
    EXPECT_TRUE(log.contains("stage hints: the arrows let go at the checkpoint gone 0.20 s after it"));
    EXPECT_EQ(h.hints.releaseClock, -1.0f);
}

TEST(StageHints, EndArrowsCountsAgainFromTwoSeconds) {
    Hints h;
    h.hints.addArrow(0, {}, 0.0f, 10.0f, 0.0f, 0.0f);
    // 7.1 s in: the last tick was at 6.9 s and the next comes at 7.2 s. endArrows sets elapsed
    // back but leaves this rhythm alone, so the ticks come 0.1 s after it and then every 0.3 s;
    // the first at or past 8 s is 0.1 + 27 * 0.3 = 8.2 s.
    for (int i = 0; i < 71; ++i) {
        h.hints.update(0.1f);
    }
    h.hints.endArrows();
    EXPECT_EQ(h.hints.arrows[0].elapsed, 2.0f);
    // 8 s more, to the blink tick after them (ticks 0.3 s apart, the next 0.1 s away).
    EXPECT_NEAR(lifetime(h.hints, h.hints.arrows[0], 0.1f, 30.0f), 8.2f, 0.05f);
}

TEST(StageHints, SteadyArrowsFadeInAndOutInsteadOfBlinking) {
    Hints h({true, true, false});
    h.hints.addArrow(2, {}, 0.0f, 1.0f, 0.0f, 0.0f);
    StageHints::Arrow& a = h.hints.arrows[0];
    EXPECT_EQ(a.alpha, 0.0f);
    // Ten steps of 0.05 s are the whole fade of 0.5 s, or 0.1 of alpha a step. The arrow counts as
    // visible throughout, even at low alpha.
    for (int i = 0; i < 10; ++i) {
        h.hints.update(0.05f);
        EXPECT_TRUE(a.visible);
    }
    EXPECT_NEAR(a.alpha, 1.0f, 1e-5f);
    // Two more seconds bring it to 2.5 s, well past its duration of 1 s.
    for (int i = 0; i < 40; ++i) {
        h.hints.update(0.05f);
    }
    EXPECT_TRUE(a.active);  // held until the checkpoint
    // Unlike a blinking arrow, which -1 takes down at once, a steady one first fades out over the
    // same 0.5 s and stays active until then.
    h.hints.release(-1);
    EXPECT_TRUE(a.fading);
    // The tolerance is a little over one step, since the end may fall one step later through
    // rounding.
    EXPECT_NEAR(lifetime(h.hints, a, 0.05f, 5.0f), 0.5f, 0.06f);
}

TEST(StageHints, StoppingTheHintsTakesHeldOnesDown) {
    LogCapture log;
    {
        Hints h({true, false, false});
        h.hints.addArrow(0, {}, 0.0f, 10.0f, 0.0f, 0.0f);
        h.hints.addSign(2, {}, 5.0f);
        // -1 stands for no checkpoint: the hints stop. What was held goes down within the call,
        // without waiting for a tick.
        h.hints.release(-1);
        EXPECT_FALSE(h.hints.arrows[0].active);
        EXPECT_FALSE(h.hints.signs[0].active);
        EXPECT_TRUE(log.contains("checkpoint -1 reached, 1 arrow(s) and 1 sign(s) blinking for 0.0 s stopped"));
    }
    Hints plain;
    plain.hints.addSign(0, {}, 5.0f);
    plain.hints.addSign(5, {}, 5.0f);  // a player's mark is not counted
    plain.hints.release(3);
    EXPECT_TRUE(log.contains("stage hints: checkpoint 3 reached, 0 arrow(s) and 1 sign(s) blinking for 0.0 s"));
    // The capture covers both parts of the test. The one " stopped" is from the first, so the
    // second line ended without either word.
    EXPECT_EQ(log.count(" stopped"), 1u);
    EXPECT_EQ(log.count(" released"), 0u);
    EXPECT_TRUE(plain.hints.signs[0].active);  // without the change a release takes nothing down
}

TEST(StageHints, TheEleventhSignTakesTheOldestSlotAndMovesOnlyActiveSlots) {
    Hints h;
    for (int i = 0; i < 10; ++i) {
        // addSign returns the slot it used, and ten signs fill the ring from 0 to 9.
        EXPECT_EQ(h.hints.addSign(1, {float(i), 0, 0}, 5.0f), i);
    }
    EXPECT_EQ(h.hints.addSign(3, {42, 0, 0}, 5.0f), 0);
    EXPECT_EQ(h.hints.signs[0].position.x, 42.0f);
    EXPECT_EQ(h.hints.signs[0].kind, 3);
    h.hints.moveSign(1, {7, 7, 7});
    EXPECT_EQ(h.hints.signs[1].position.y, 7.0f);
    h.hints.signs[2].active = false;
    // An inactive slot, one past the ring and a negative one: each is ignored, so a caller may go
    // on moving a sign that has already ended.
    for (const int slot : {2, 12, -1}) {
        h.hints.moveSign(slot, {9, 9, 9});
    }
    EXPECT_EQ(h.hints.signs[2].position.y, 0.0f);
    h.hints.clearSigns();
    // Slot 0 again, although 1 was next in the ring: clearing also sets the ring back to its
    // start.
    EXPECT_EQ(h.hints.addSign(1, {}, 5.0f), 0);
}

TEST(StageHints, AnArrowIsTurnedAndPlacedAndDrawnAtItsAlpha) {
    Hints h({false, true, false});
    h.hints.addArrow(5, {3, 0.5f, -2}, 1.5708f, 10.0f, 0.0f, 0.0f);  // kind clamped to 2
    const StageHints::Arrow& a = h.hints.arrows[0];
    EXPECT_EQ(a.kind, 2);
    // The quarter turn about y comes on top of the arrow's base matrix. The position is then added
    // to the translation unturned, so m[12] gains 3 and m[14] loses 2.
    const Mat4 expected = Mat4::rotation({0, 1, 0}, 1.5708f) * h.hints.arrowBase[2];
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(a.world.m[i], expected.m[i], 1e-6f) << i;
    }
    EXPECT_NEAR(a.world.m[12], expected.m[12] + 3.0f, 1e-6f);
    EXPECT_NEAR(a.world.m[14], expected.m[14] - 2.0f, 1e-6f);
    h.hints.update(0.1f);
    const render::RenderWorld& w = h.draw();
    ASSERT_FALSE(w.meshInstances.empty());
    for (const render::MeshInstance& m : w.meshInstances) {
        EXPECT_EQ(m.kind, 4);
        EXPECT_EQ(m.pass, 1);
        // One update of 0.1 s at the fade's rate of 2 a second.
        EXPECT_NEAR(m.alphaScale, 0.2f, 1e-5f);
        // The instance points at the hints' own material, so the hints have to outlive the frame
        // that uses it.
        EXPECT_EQ(m.material, &h.hints.arrowMaterials[2]);
    }
}

TEST(StageHints, SignsDrawAsSpritesOrTheGoSignOnTheScreen) {
    struct Case {
        bool goOnScreen;
        bool pictures;             // go_sign.png and its glow present
        std::vector<int> kinds;    // signs placed
        size_t sprites;
        std::vector<float> centres;  // x of the GO signs' centres
        // Compared with the quads' anchor: 0.5 for a single sign in the middle, 1 for the right
        // one and 0 for the left.
        std::vector<float> depths;
    };
    // With goOnScreen, kinds 0 and 2 leave the sprites for the screen while kind 1 stays a sprite.
    // The centres mirror each other on a width of 640: 52 and 588, or 66 and 574 for the panels. A
    // panel is 112 wide, so at 66 it begins 10 from the left edge.
    const Case cases[] = {
        {false, true, {0, 2}, 2, {}, {}},
        {true, true, {2}, 0, {320}, {0.5f}},
        {true, true, {0, 0, 1}, 1, {588, 52}, {1.0f, 0.0f}},
        {true, false, {0}, 0, {320}, {0.5f}},       // the panel from 264 to 376
        {true, false, {0, 0}, 0, {574, 66}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Hints h({false, false, c.goOnScreen});
        if (!c.pictures) {
            // Taking the picture away after the load makes the draw fall back to the panel, which
            // needs ten quads a sign instead of two.
            h.hints.goSign = nullptr;
        }
        for (const int kind : c.kinds) {
            h.hints.addSign(kind, {1, 2, 3}, 5.0f);
        }
        const render::RenderWorld& w = h.draw();
        EXPECT_EQ(w.drawRecords.size(), c.sprites) << c.goOnScreen << " " << c.kinds.size();
        // The last quad of each GO sign is the sign itself (or the GO frame on its panel).
        const size_t perSign = c.pictures ? 2 : 10;
        ASSERT_EQ(w.quads.size(), c.centres.size() * perSign);
        for (size_t i = 0; i < c.centres.size(); ++i) {
            const render::Quad2D& q = w.quads[(i + 1) * perSign - 1];
            // Points 0 and 2 are opposite corners, so their middle is the quad's centre.
            EXPECT_NEAR((q.points[0].x + q.points[2].x) / 2.0f, c.centres[i], 1e-3f);
            for (size_t j = i * perSign; j < (i + 1) * perSign; ++j) {
                EXPECT_EQ(w.quads[j].anchor, c.depths[i]);
            }
        }
    }
}

TEST(StageHints, TheGoPictureGrowsInThenPulses) {
    struct Case {
        float clock;
        float width;  // of the sign's quad
        uint32_t alpha;
    };
    // The sign comes in at 1.5 times its width of 128 and fully transparent. After that it swings
    // between 128 and 4 % more: widest at 0.25 s, back at 0.55 s and widest again at 0.85 s, a
    // pulse of 0.6 s.
    const Case cases[] = {{0.0f, 192.0f, 0}, {0.25f, 128.0f * 1.04f, 255}, {0.55f, 128.0f, 255}, {0.85f, 128.0f * 1.04f, 255}};
    for (const Case& c : cases) {
        Hints h({false, false, true});
        h.hints.addSign(0, {}, 5.0f);
        // The draw takes size and alpha from this clock, so setting it replaces the updates.
        h.hints.goClock = c.clock;
        const render::RenderWorld& w = h.draw();
        ASSERT_EQ(w.quads.size(), 2u);
        const render::Quad2D& sign = w.quads[1];
        EXPECT_EQ(sign.texture, h.hints.goSign);
        EXPECT_EQ(sign.blend, 2);
        EXPECT_NEAR(sign.points[2].x - sign.points[0].x, c.width, 0.01f) << c.clock;
        EXPECT_EQ(sign.colours[0] >> 24, c.alpha) << c.clock;
        EXPECT_EQ(w.quads[0].blend, 4);  // the glow
        EXPECT_NEAR(w.quads[0].points[2].x - w.quads[0].points[0].x, c.width * 1.1f, 0.01f);
    }
    Hints h({false, false, true});
    // The clock runs only while a GO sign is up: this step leaves it at 0, and the two after the
    // sign is placed give 0.2 s.
    h.hints.update(0.1f);
    EXPECT_EQ(h.hints.goClock, 0.0f);  // no GO sign up
    h.hints.addSign(2, {}, 5.0f);
    h.hints.update(0.1f);
    h.hints.update(0.1f);
    EXPECT_NEAR(h.hints.goClock, 0.2f, 1e-6f);
}

TEST(StageHints, PreloadAsksForTheGoTexturesOnlyWithTheChange) {
    // Bare services, with no hints loaded: the preload needs nothing but the context. Its result
    // means that there is nothing left to wait for.
    HeadlessServices services;
    EXPECT_TRUE(preloadHudTextures(services.context));
    services.context.gameplayChanges.goOnScreen = true;
    EXPECT_TRUE(preloadHudTextures(services.context));  // no loader: ready at once
}

}  // namespace
}  // namespace vexa::test
