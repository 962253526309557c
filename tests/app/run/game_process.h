// A game run in the background of a test, ended by a signal once the test has seen in its log what
// it waits for. Only the generous waits follow the wall clock, so a loaded machine makes a run
// slower, never wrong: no signal comes before the game has reached the point it is meant for.
#pragma once

#include "app/run/run_fixture.h"

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vexa::test {

class GameProcess {
public:
    // Far above what a wait needs on a quiet machine (a few seconds).
    static constexpr double kWaitSeconds = 60;

    explicit GameProcess(TestbedRun& run) : run_(run) {}
    ~GameProcess() { stop(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts program (in the run's folder, with its settings) with args and env.
    void start(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}) {
        program_ = program;
        run_.useProgram(program);
        // An earlier run's log would answer the waits before this run has written a line.
        std::error_code ignored;
        std::filesystem::remove(run_.file("thevexademo.log"), ignored);
        player_ = std::thread([this, args, env] { result_ = run_.run(args, env); });
    }

    // Waits until the log holds text at least count times.
    bool waitForLog(const std::string& text, size_t count = 1) const {
        return waitFor([&] { return countOf(run_.log(), text) >= count; }, kWaitSeconds);
    }

    // The game's process id, or "" once it has ended.
    std::string processId() const { return processIn(std::filesystem::canonical(run_.folder()), program_); }

    // Sends the signal (a name as kill(1) takes it) and waits for the game to end; its result.
    const ProcessResult& stop(const std::string& signal = "TERM") {
        if (player_.joinable()) {
            const std::string pid = processId();
            if (!pid.empty()) {
                runProcess({"/bin/kill", "-" + signal, pid}, {}, {}, 10);
            }
            player_.join();
        }
        return result_;
    }

private:
    TestbedRun& run_;
    std::string program_;
    std::thread player_;
    ProcessResult result_;
};

}  // namespace vexa::test
