/*
 * Steps the menu keys frame by frame, from comma-separated scripts or from key and pad state set
 * by hand, and checks which flags come out. A script is read from an environment variable that is
 * set only around the loading. After that, frames pass the same keys, script and input to
 * stepMenuKeys, so waits and held keys carry over from one frame to the next.
 */
#include "frontend/frontend_script.h"
#include "frontend/menu_keys.h"

#include "io/input/input.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace vexa::frontend {
namespace {

// Null stands for an unset variable, which differs from an empty one. The destructor unsets it, so
// no script leaks into a later test.
struct ScriptEnv {
    explicit ScriptEnv(const char* value) {
        if (value) {
            setenv("VEXA_TEST_SCRIPT", value, 1);
        } else {
            unsetenv("VEXA_TEST_SCRIPT");
        }
    }
    ~ScriptEnv() { unsetenv("VEXA_TEST_SCRIPT"); }
};

TEST(FrontendScript, PiecesAndTheirCount) {
    {
        // The commas cut this into six pieces, four of them empty; the empty ones are dropped and
        // not counted, which leaves 2 actions.
        ScriptEnv env(",,enter,,down,");
        test::LogCapture log;
        FrontendScript script;
        script.load("VEXA_TEST_SCRIPT");
        EXPECT_EQ(script.actions, (std::vector<std::string>{"enter", "down"}));
        EXPECT_TRUE(log.contains("frontend: script with 2 actions"));
    }
    ScriptEnv unset(nullptr);
    test::LogCapture log;
    FrontendScript script;
    script.load("VEXA_TEST_SCRIPT");
    EXPECT_TRUE(script.actions.empty());
    EXPECT_EQ(log.text(), "");
}

// One frame of a screen: the keys from the input, then the script's action of the frame.
struct Frames : testing::Test {
    Input input;
    MenuKeys keys;
    FrontendScript script;
    void load(const char* text) {
        // The variable is gone when load returns, so the frames play from the actions the script
        // holds.
        ScriptEnv env(text);
        script.load("VEXA_TEST_SCRIPT");
    }
    std::string frame(bool padsConfirm = true) { return stepMenuKeys(keys, script, input, padsConfirm); }
    // The first frame (1-based) in which pressed is true, 0 within limit frames.
    int firstFrame(const std::function<bool(const MenuKeys&)>& pressed, int limit = 10) {
        for (int f = 1; f <= limit; ++f) {
            frame();
            if (pressed(keys)) {
                return f;
            }
        }
        return 0;
    }
};

TEST_F(Frames, ScriptActionsPressTheirKeys) {
    using Check = std::function<bool(const MenuKeys&)>;
    const Check confirm = [](const MenuKeys& k) { return k.confirm; };
    struct Case {
        const char* script;
        Check pressed;
        int frame;  // 0: never
    };
    // A wait of 3 takes frames 1 to 3, so enter lands in frame 4; zero and negative waits take no
    // frame. Names match by case and leading space. Plain "up" sets the shared flag without player
    // 0's, and "up2" the reverse.
    const Case cases[] = {
        {"wait:3,enter", confirm, 4},
        {"wait:0,enter", confirm, 1},
        {"wait:-2,enter", confirm, 1},
        {"any", confirm, 1},
        {"Enter", confirm, 0},
        {" enter", confirm, 0},
        {"pp0", [](const MenuKeys& k) { return k.playerPunch[0]; }, 1},
        {"pp01", [](const MenuKeys& k) { return k.playerPunch[0]; }, 0},
        {"pp4", [](const MenuKeys& k) { return k.playerPunch[3]; }, 0},
        {"up", [](const MenuKeys& k) { return k.up && !k.playerUp[0]; }, 1},
        {"up2", [](const MenuKeys& k) { return k.playerUp[2] && !k.up; }, 1},
        {"dp1x", [](const MenuKeys& k) { return k.playerDown[1]; }, 1},
        {"rp3", [](const MenuKeys& k) { return k.playerRight[3]; }, 1},
        {"lp0", [](const MenuKeys& k) { return k.playerLeft[0]; }, 1},
        {"down", [](const MenuKeys& k) { return k.down; }, 1},
        {"esc", [](const MenuKeys& k) { return k.escape && k.back; }, 1},
        {"key:Return:2", confirm, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The cases share one fixture, so input and keys start anew; a key still down from the
        // case before would give no edge.
        Input fresh;
        input = fresh;
        keys = MenuKeys();
        load(c.script);
        // A key the script hands to the input system is not read by this input (no update runs).
        EXPECT_EQ(firstFrame(c.pressed), c.frame);
    }
}

TEST_F(Frames, ScriptedInputGoesToTheInputSystem) {
    load("key:Return:2");
    // The step returns the action it played. Return arrives as code 40, the index the next test
    // sets in keysNow, but it only waits in scriptedEvents, so confirm stays false.
    EXPECT_EQ(frame(), "key:Return:2");
    EXPECT_FALSE(keys.confirm);
    ASSERT_EQ(input.scriptedEvents.size(), 1u);
    EXPECT_EQ(input.scriptedEvents[0].kind, ScriptedKey);
    EXPECT_EQ(input.scriptedEvents[0].code, 40);
}

TEST_F(Frames, AHeldKeyAcrossTheLatchConfirmsOnlyAfterANewPress) {
    input.keysNow[40] = 1;
    frame();
    EXPECT_TRUE(keys.confirm);
    keys.latch();
    frame();
    frame();
    EXPECT_FALSE(keys.confirm);
    // The release needs a frame of its own: a step sees only the state at that moment, so up and
    // down between two steps would look like a held key.
    input.keysNow[40] = 0;
    frame();
    EXPECT_FALSE(keys.confirm);
    input.keysNow[40] = 1;
    frame();
    EXPECT_TRUE(keys.confirm);
}

TEST_F(Frames, KeysAndPadsGiveEdges) {
    input.keysNow[88] = 1;  // keypad Enter
    input.keysNow[41] = 1;  // Escape
    input.playerInputs[1].left = true;
    frame();
    EXPECT_TRUE(keys.confirm);
    EXPECT_TRUE(keys.escape);
    EXPECT_TRUE(keys.back);
    EXPECT_TRUE(keys.playerLeft[1]);
    // Nothing was released, so the second frame sees the same state and each flag falls again.
    frame();
    EXPECT_FALSE(keys.confirm || keys.escape || keys.back || keys.playerLeft[1]);
}

TEST_F(Frames, WithoutPadsConfirmAPunchDoesNotConfirmButKickIsBack) {
    input.playerInputs[2].punch = true;
    input.playerInputs[2].kick = true;
    frame(false);
    EXPECT_FALSE(keys.confirm);
    EXPECT_TRUE(keys.back);
    EXPECT_TRUE(keys.playerPunch[2]);
    EXPECT_FALSE(keys.escape);  // kick is not the Escape key
    // A frame with an empty pad comes between, so that the super blow starts from nothing held; it
    // confirms once padsConfirm is true.
    input.playerInputs[2] = PlayerInput();
    frame(false);
    input.playerInputs[2].superBlow = true;
    frame(true);
    EXPECT_TRUE(keys.confirm);
}

}  // namespace
}  // namespace vexa::frontend
