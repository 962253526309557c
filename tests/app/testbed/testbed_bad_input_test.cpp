// What a newcomer hands the testbed by mistake: states with numbers or names they do not take,
// a screenshot option without its frames, and pack files that are broken.
#include "app/run/game_process.h"
#include "app/run/run_fixture.h"
#include "support/pack_copy.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <set>

namespace vexa {
namespace {

namespace fs = std::filesystem;

struct RunCase {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> lines;    // whole lines of the log, each exactly once
    std::vector<std::string> absent;   // texts found nowhere in the log
};

void expectRun(const test::TestbedRun& run, const RunCase& c, const std::string& folder = "") {
    const test::ProcessResult result = run.run(c.args);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string log = run.log();
    for (std::string line : c.lines) {
        const size_t at = line.find('@');
        if (at != std::string::npos) {
            line.replace(at, 1, folder);
        }
        EXPECT_EQ(test::countOf(log, line + "\n"), 1u) << line << "\n" << log;
    }
    for (const std::string& text : c.absent) {
        EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
    }
}

// Testbed states given a number beyond their bound or a model name with its extension.
TEST(TestbedBadInput, StatesBoundTheirNumbersAndTellAModelThatDidNotLoad) {
    const std::vector<RunCase> cases = {
        {{"--state", "test:load-now:99999999999", "--screenshot", "out.png", "3"},
         0,
         {"[WARN ] test:load: 99999999999 ms is beyond the bound of 10000 ms: loading for 10000 ms",
          "[info ] test:load: loading for 10000 ms"},
         {}},
        {{"--state", "test:load-now:-5", "--screenshot", "out.png", "3"}, 0, {"[info ] test:load: loading for 0 ms"}, {}},
        {{"--state", "test:model:tests/sparse_quad.gltf", "--screenshot", "out.png", "3"}, 0, {}, {"did not load"}},
        {{"--state", "test:model:props/big_crate.glb", "--screenshot", "out.png", "3"}, 0, {}, {"did not load"}},
        {{"--state", "test:model:tests/sparse_quad", "--screenshot", "out.png", "3"},
         1,
         {"[WARN ] test:model: tests/sparse_quad did not load"},
         {}},
        {{"--state", "test:model:broken/truncated.glb", "--screenshot", "out.png", "3"},
         1,
         {"[WARN ] test:model: broken/truncated.glb did not load"},
         {}},
        {{"--state", "test:clear", "--screenshot", "out.png", "2", "--screenshot", "late.png"},
         0,
         {"[WARN ] command line: --screenshot late.png without a frame list: ignored", "[info ] screenshot out.png"},
         {}},
        // A later "--settings" wins: here the run's own folder, which is read as no file and kept.
        {{"--settings", "@", "--state", "test:clear", "--screenshot", "out.png", "2"},
         0,
         {"[info ] settings: defaults (@ not found)", "[WARN ] settings: @ not saved (not a regular file)"},
         {"basic_filebuf"}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.args[1]);
        test::TestbedRun run;
        RunCase inFolder = c;
        for (std::string& arg : inFolder.args) {
            arg = arg == "@" ? run.folder().string() : arg;
        }
        expectRun(run, inFolder, run.folder().string());
        EXPECT_TRUE(fs::is_directory(run.folder()));
    }
}

using test::PackCopy;

struct PackCase {
    std::string file;   // the pack file replaced
    std::string bytes;  // what it holds instead
    RunCase run;        // "@" in a line stands for the copy's assets folder
};

// Broken pack files are named in their line, logged once, and the run goes on.
TEST(TestbedBadInput, BrokenPackFilesAreNamedOnceAndTheRunGoesOn) {
    const PackCopy pack;
    const std::string panels = pack.original("textures/original/panels1.tga");
    const std::vector<PackCase> cases = {
        {"gamedata/input_default.json",
         "{\"players\": [",
         {{"--state", "test:clear", "--screenshot", "out.png", "2"},
          0,
          {"[WARN ] input: default bindings @/gamedata/input_default.json not read: [json.exception.parse_error.101] "
           "parse error at line 1, column 14: syntax error while parsing value - unexpected end of input; expected "
           "'[', '{', or a literal",
           "[WARN ] input: no default bindings"},
          {}}},
        {"gamedata/input_default.json",
         std::string("{}\0{\"players\": 1}", 17),
         {{"--state", "test:clear", "--screenshot", "out.png", "2"},
          0,
          {"[WARN ] input: default bindings @/gamedata/input_default.json not read: [json.exception.parse_error.101] "
           "parse error at byte 3: syntax error while parsing value - a zero byte in the text",
           "[WARN ] input: no default bindings"},
          {}}},
        {"textures/original/panels1.tga",
         panels.substr(0, panels.size() / 2),
         {{"--state", "test:text", "--screenshot", "out.png", "3"},
          0,
          {"[WARN ] texture load failed: @/textures/original/panels1.tga (file cut short)"},
          {"texture not found"}}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.file);
        pack.write(c.file, c.bytes);
        test::TestbedRun run;
        RunCase withAssets = c.run;
        withAssets.args.insert(withAssets.args.begin(), {"--assets", pack.assets().string()});
        expectRun(run, withAssets, pack.assets().string());
        pack.restore(c.file);
    }
}

// A killed run has had no chance to flush anything: the console copy of the log, here a file
// as in a script, holds every line the log file holds all the same.
TEST(TestbedBadInput, AKilledRunKeepsEveryConsoleLine) {
    test::TestbedRun run;
    test::GameProcess game(run);
    game.start("thevexa-testbed", {"--state", "test:clear"});
    EXPECT_TRUE(game.waitForLog("demo: heroes")) << run.log();
    const auto result = game.stop("KILL");
    EXPECT_EQ(result.signal, SIGKILL);
    const std::string log = run.log();
    ASSERT_NE(log.find("[info ] render pipeline: classic\n"), std::string::npos) << log;
    size_t lines = 0;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        const std::string line = log.substr(at, end + 1 - at);
        const bool error = line.compare(0, 7, "[WARN ]") == 0 || line.compare(0, 7, "[ERROR]") == 0;
        EXPECT_NE((error ? result.err : result.out).find(line), std::string::npos) << line;
    }
    EXPECT_GT(lines, 5u);
}

// The loading page's debug line comes when the progress it shows changes, not with every frame.
TEST(TestbedBadInput, TheLoadingLineComesOncePerProgressShown) {
    test::TestbedRun run;
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load:2000", "--screenshot", "out.png", "6"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    const std::regex line(R"(\[debug\] loading (\d+) % at \d+ ms\n)");
    std::set<std::string> seen;
    size_t lines = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(seen.insert((*it)[1].str()).second) << (*it)[0].str() << log;
        ++lines;
    }
    EXPECT_GE(lines, 2u) << log;
    EXPECT_LE(lines, 101u);
}

}  // namespace
}  // namespace vexa
