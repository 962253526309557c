/*
 * Loads and saves the players' key bindings through input.json, which lies beside the settings
 * file, and checks what reaches the input and the log. The fixture points the context at a new
 * folder for each test. Loading and saving report trouble as a warning and leave the bindings in
 * memory as they were.
 */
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
    // The first player's entry is good and the second is a number, so this shows that the good
    // part of a broken file is not taken over either.
    test::writeFile(dir / "input.json", R"({"players":[{"keyboard":{"punch":30}}, 5]})");
    // A value of the test's own, so that a reset to other bindings would show in the comparison.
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
    // Having no bindings file is a normal case, so not even an info line is written.
    EXPECT_EQ(log.text(), "");
}

TEST_F(UserBindings, SavingMakesTheFolderAndReadsBack) {
    context.settingsPath = dir / "deep" / "er" / "settings.json";
    EXPECT_EQ(userBindingsPath(context), dir / "deep" / "er" / "input.json");
    input.bindings[1].keyboard[KeyPunch] = 17;
    test::LogCapture log;
    saveUserBindings(context);
    EXPECT_FALSE(log.contains("not saved"));
    // Changed after the save, so the 17 below can only have come from the file.
    input.bindings[1].keyboard[KeyPunch] = 3;
    loadUserBindings(context);
    EXPECT_EQ(input.bindings[1].keyboard[KeyPunch], 17);
}

TEST_F(UserBindings, AFolderThatCannotBeMadeWarnsAndTheBindingsStay) {
    // A plain file holds the folder's name, so the folder cannot be made.
    test::writeFile(dir / "plain", "a file where the folder should be");
    context.settingsPath = dir / "plain" / "settings.json";
    input.bindings[0].keyboard[KeyJump] = 22;
    test::LogCapture log;
    saveUserBindings(context);
    EXPECT_TRUE(log.contains("[WARN ] input: bindings not saved to " + (dir / "plain" / "input.json").string()));
    EXPECT_EQ(input.bindings[0].keyboard[KeyJump], 22);
}

}  // namespace
}  // namespace vexa::frontend
