#include "frontend/user_bindings.h"

#include "state/game_context.h"
#include "io/input/input.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexa::frontend {
namespace {

struct UserBindings : testing::Test {
    test::TempDir dir;
    Input input;
    GameContext context;
    void SetUp() override {
        context.input = &input;
        context.settingsPath = dir / "settings.json";
    }
};

TEST_F(UserBindings, AGoodFileIsReadAndNamed) {
    test::writeFile(dir / "input.json", R"({"players":[{"keyboard":{"punch":30}}]})");
    test::LogCapture log;
    loadUserBindings(context);
    EXPECT_TRUE(log.contains("[info ] input: user bindings " + (dir / "input.json").string()));
}

TEST_F(UserBindings, ABrokenFileWarnsAndKeepsTheBindings) {
    test::writeFile(dir / "input.json", R"({"players":[{"keyboard":{"punch":30}}, 5]})");
    input.bindings[0].keyboard[0] = 44;
    PlayerBindings before[4];
    std::memcpy(before, input.bindings, sizeof before);
    test::LogCapture log;
    loadUserBindings(context);  // must not raise
    EXPECT_EQ(std::memcmp(before, input.bindings, sizeof before), 0);
    EXPECT_TRUE(log.contains("[WARN ] input: user bindings " + (dir / "input.json").string()));
    EXPECT_FALSE(log.contains("[info ] input: user bindings"));
    EXPECT_TRUE(std::filesystem::exists(dir / "input.json"));
}

TEST_F(UserBindings, AMissingFileDoesNothing) {
    test::LogCapture log;
    loadUserBindings(context);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace vexa::frontend
