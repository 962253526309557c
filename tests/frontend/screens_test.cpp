/*
 * Calls each screen factory with the close-after-credits flag first cleared and then set, and
 * checks the name of the state it makes and the flag it leaves behind. The flag lives outside the
 * states, so the test sets it before each call and clears it at the end for the tests that follow.
 */
#include "frontend/screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vexa::frontend {
namespace {

TEST(Screens, FactoriesAndTheCloseAfterCreditsFlag) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<GameState>()> make;
        const char* name;
        int flagAfter;  // 0 cleared, 1 set, -1 left as it was
    };
    const Case cases[] = {
        {"intro", makeIntroState, "intro", -1},
        {"menu", makeMenuState, "menu", 0},
        {"graphics menu", makeGraphicsMenuState, "menu", 0},
        {"credits", makeCreditsState, "credits", -1},
        {"closing credits", makeClosingCredits, "credits", 1},
        {"story", [] { return makeStoryState(2); }, "story", -1},
        {"demo end", makeDemoEndState, "demo_end", -1},
    };
    for (const Case& c : cases) {
        for (const bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (before ? " after set" : " after clear"));
            setCloseAfterCredits(before);
            const std::unique_ptr<GameState> state = c.make();
            ASSERT_TRUE(state);
            EXPECT_STREQ(state->name(), c.name);
            // With -1 the flag must still equal before; 0 and 1 demand that value whatever it was.
            EXPECT_EQ(closeAfterCredits(), c.flagAfter < 0 ? before : c.flagAfter == 1);
        }
    }
    setCloseAfterCredits(false);
}

}  // namespace
}  // namespace vexa::frontend
