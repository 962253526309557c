// The disco on the pack's stage2b: the strobe's timing and flash, the blink, the lights of
// heads 0 and 1 before checkpoint 2, the fog's colour cycle and the see-through wall.
#include "script_stage.h"

#include "gameplay/scripts/stage2b_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vexa::gameplay {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::ScriptStage;

// A slot is not itself the switch number: the description maps it to a bit, kept in words of 32.
// Bit 37, for example, is bit 5 of word 1.
bool slotLit(const Stage& stage, int slot) {
    const int bit = stage.description->stageLights[size_t(slot)];
    return (stage.lightSwitches[size_t(bit / 32)] >> (bit % 32)) & 1u;
}

// The disco with its enemies held still, so the heroes stay unhurt however long it runs.
struct Disco {
    explicit Disco(const char* checkpoint) : start("VEXA_CHECKPOINT", checkpoint), run("stage2b") {
        for (Enemy* e : run.stage->world.enemies) {
            e->inactive = 1;
        }
    }
    Stage& stage() { return *run.stage; }
    Stage2bScript& script() { return run.script<Stage2bScript>(); }

    // Declared before run, since the checkpoint must be in the environment while run loads the
    // stage.
    ScopedEnv start;
    ScriptStage run;
};

TEST(Stage2b, TheRigIsFoundAndDrawnByTheScript) {
    LogCapture log;
    Disco disco("0");
    ASSERT_TRUE(disco.run.stage.loaded);
    EXPECT_TRUE(log.contains("stage2b: disco rig (4 heads, floor ok)"));
    Stage2bScript& s = disco.script();
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(s.rayNodes[i], 0);
        EXPECT_EQ(disco.stage().nodeOwner[size_t(s.headNodes[i])], OwnerScript);
    }
    EXPECT_EQ(s.rayMaterial.blend, 3);
    EXPECT_FALSE(s.rayMaterial.depthWrite);
    EXPECT_FALSE(s.rayMaterial.lighting);
    EXPECT_NE(s.floorTextureA, nullptr);
    EXPECT_NE(s.floorTextureB, nullptr);
}

TEST(Stage2b, TheFirstTwentySecondsOfCheckpointOneAreFifteenOfShowAndFiveOfStrobe) {
    LogCapture log;
    Disco disco("1");
    Stage2bScript& s = disco.script();
    // Counted from the first step after the load, without playing(), so the steps before play
    // belong to the 15 s (1200 steps). The limit of 2000 ends the loop if the strobe never starts.
    int steps = 0;
    while (!s.strobeOn && steps < 2000) {
        disco.run.stage.step(1);
        ++steps;
    }
    EXPECT_NEAR(steps * 0.0125f, 15.0f, 0.02f);
    EXPECT_EQ(log.count("stage2b: strobe"), 1u);
    EXPECT_EQ(s.fogStart, 40.0f);
    EXPECT_EQ(s.fogEnd, 150.0f);
    // Copies from the strobe's first step; the heads and the fog's colour must keep these values
    // until it ends.
    Mat4 head = s.headWorld[0];
    const float red = s.fogColour[0];
    // The flash: lit 0.05 s, dark 0.15 s, with the strobe light and the floor following it.
    std::vector<int> runs;
    bool last = s.flashOn;
    int length = 0;
    // Starts at 1 because the step that switched the strobe on is already part of its 5 s (400
    // steps).
    int strobeSteps = 1;
    while (s.strobeOn && strobeSteps < 1000) {
        disco.run.stage.step(1);
        ++strobeSteps;
        // The step that ends the strobe is counted, but the checks below hold only while it is on.
        if (!s.strobeOn) {
            break;
        }
        EXPECT_EQ(std::memcmp(head.m, s.headWorld[0].m, sizeof head.m), 0) << "the heads stand still";
        EXPECT_EQ(s.fogColour[0], red);
        EXPECT_EQ(slotLit(disco.stage(), 5), s.flashOn);
        EXPECT_EQ(s.floorAlt, s.flashOn);
        // The step of a flip is counted into the run it ends, which makes up for that run's own
        // first step, left out when length went back to 0.
        ++length;
        if (s.flashOn != last) {
            runs.push_back(length);
            length = 0;
            last = s.flashOn;
        }
    }
    EXPECT_NEAR(strobeSteps * 0.0125f, 5.0f, 0.03f);
    ASSERT_GE(runs.size(), 6u);
    // At 0.0125 s a step, 0.15 s dark is 12 steps and 0.05 s lit is 4. The first and last recorded
    // runs are left out.
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_NEAR(runs[i], i % 2 == 1 ? 12 : 4, 1) << i;  // after the first lit run: dark, lit, ...
    }
    EXPECT_FALSE(slotLit(disco.stage(), 5));
    EXPECT_EQ(s.fogStart, 0.0f);
    EXPECT_EQ(s.fogEnd, s.fogEndBase);
}

TEST(Stage2b, TheStrobeStartsWhenItsTimerReachesExactlyZero) {
    Disco disco("1");
    disco.run.playing();
    Stage2bScript& s = disco.script();
    // Two steps' worth: the first leaves 0.0125, the second exactly 0, which already starts the
    // strobe. The blink timer differs, as it has to fall below 0.
    s.strobeTimer = 0.025f;
    disco.run.stage.step(1);
    EXPECT_FALSE(s.strobeOn);
    disco.run.stage.step(1);
    EXPECT_TRUE(s.strobeOn);
}

TEST(Stage2b, TheBlinkTogglesOnlyBelowZeroAndHeadsZeroAndOneStayDarkBeforeCheckpointTwo) {
    for (const char* checkpoint : {"0", "1", "2"}) {
        Disco disco(checkpoint);
        disco.run.playing();
        Stage2bScript& s = disco.script();
        // One step brings this to exactly 0, where the beam must not change yet; the next takes it
        // below 0 and toggles it.
        s.blinkTimer[0] = 0.0125f;
        const bool before = s.beamOn[0];
        disco.run.stage.step(1);
        EXPECT_EQ(s.beamOn[0], before) << "at exactly 0";
        disco.run.stage.step(1);
        EXPECT_NE(s.beamOn[0], before) << "below 0";
        // Gathered over 200 steps (2.5 s), since a blinking light may be dark at a given step. Ray
        // 1 must blink at each checkpoint, even where light slots 0 and 1 stay dark.
        bool rayShown = false, rayHidden = false, lit[4] = {};
        for (int i = 0; i < 200; ++i) {
            disco.run.stage.step(1);
            rayShown = rayShown || s.rayVisible[1];
            rayHidden = rayHidden || !s.rayVisible[1];
            for (int slot = 0; slot < 4; ++slot) {
                lit[slot] = lit[slot] || slotLit(disco.stage(), slot);
            }
        }
        EXPECT_TRUE(rayShown && rayHidden) << checkpoint;
        const bool late = std::string(checkpoint) == "2";
        EXPECT_EQ(lit[0], late) << checkpoint;
        EXPECT_EQ(lit[1], late) << checkpoint;
        EXPECT_TRUE(lit[2] && lit[3]) << checkpoint;
    }
}

TEST(Stage2b, OneColourCycleBringsTheFogFromRedBackToRed) {
    Disco disco("0");
    Stage2bScript& s = disco.script();
    disco.run.playing();
    // Pure red with phase and timer at 0 puts the script at the start of a cycle, so 1280 steps of
    // 0.0125 s should end on red again.
    s.fogColour[0] = 1.0f, s.fogColour[1] = 0.0f, s.fogColour[2] = 0.0f;
    s.colourPhase = 0;
    s.colourTimer = 0.0f;
    bool green = false, blue = false;
    for (int i = 0; i < 1280; ++i) {  // 16 s
        disco.run.stage.step(1);
        // A colour counts as reached only once the one before it has faded: green with red nearly
        // gone, blue with green nearly gone.
        green = green || (s.fogColour[1] > 0.9f && s.fogColour[0] < 0.1f);
        blue = blue || (s.fogColour[2] > 0.9f && s.fogColour[1] < 0.1f);
    }
    EXPECT_TRUE(green && blue);
    EXPECT_NEAR(s.fogColour[0], 1.0f, 0.05f);
    EXPECT_NEAR(s.fogColour[1], 0.0f, 0.05f);
    EXPECT_NEAR(s.fogColour[2], 0.0f, 0.05f);
    EXPECT_FALSE(s.strobeOn) << "no strobe at checkpoint 0";
}

TEST(Stage2b, TheFrontWallTurnsSeeThroughBeyondMinusFourPointSeven) {
    Disco disco("0");
    disco.run.playing();
    Stage& stage = disco.stage();
    const auto wallOn = [&] {
        for (const SeeThroughMesh& see : stage.seeThroughMeshes) {
            if (see.mesh == "murotras01") return see.on;
        }
        // Without this failure, a missing mesh would pass for a wall that is switched off.
        ADD_FAILURE() << "no murotras01";
        return false;
    };
    Hero& hero = *stage.world.heroes.front();
    // The values lie on both sides of -4.7 and go on, off, on, so the wall is seen switching both
    // ways.
    for (const auto& [x, on] : {std::pair{-4.8f, true}, std::pair{-4.6f, false}, std::pair{-9.0f, true}}) {
        hero.position.x = x;
        // Called directly instead of stepping the stage, so nothing else moves the hero from the x
        // just set.
        disco.script().bossUpdate(stage, 0.0125f, PhasePlay);
        EXPECT_EQ(wallOn(), on) << x;
    }
}

}  // namespace
}  // namespace vexa::gameplay
