// Runs the testbed edition as a child process in a temporary working folder with a settings file
// of its own, and reads back what it wrote.
#pragma once

#include "support/test_support.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vexa::test {

class TestbedRun {
public:
    // A 320x240 window, no update checks: small and quiet.
    TestbedRun() { writeSettings(R"({"windowWidth": 320, "windowHeight": 240, "vsync": false})"); }

    void writeSettings(const std::string& text) { writeFile(settings(), text); }
    std::filesystem::path settings() const { return dir_ / "settings.json"; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    const std::filesystem::path& folder() const { return dir_.path(); }

    // The edition's executable: the testbed unless told otherwise.
    void useProgram(const std::string& name) { program_ = name; }

    // A child's time limit: far above what a run bounded by its frames needs on a quiet machine,
    // below the test's own limit of 180 s, so that a loaded machine makes a run slower, never failed.
    static constexpr double kChildSeconds = 150;

    // The testbed with "--settings <file>" and then args, in the working folder.
    ProcessResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                      double timeoutSeconds = kChildSeconds) const {
        return runWrapped({}, args, env, timeoutSeconds);
    }
    // The same behind a wrapper program (e.g. timeout sending a signal).
    ProcessResult runWrapped(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {},
                             double timeoutSeconds = kChildSeconds) const {
        std::vector<std::string> argv = wrapper;
        argv.push_back(buildFile(program_).string());
        argv.push_back("--settings");
        argv.push_back(settings().string());
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, dir_.path(), env, timeoutSeconds);
    }

    std::string log() const { return readFile(dir_ / "thevexademo.log"); }
    nlohmann::json savedSettings() const { return nlohmann::json::parse(readFile(settings())); }

private:
    TempDir dir_;
    std::string program_ = "thevexa-testbed";
};

// The demo edition's executable in a folder of its own.
class DemoRun : public TestbedRun {
public:
    DemoRun() { useProgram("thevexa-demo"); }
};

// A fixed-step run's environment: its base switches, then more (which win).
inline std::map<std::string, std::string> runEnv(std::map<std::string, std::string> base,
                                                 const std::map<std::string, std::string>& more) {
    for (const auto& [name, value] : more) {
        base[name] = value;
    }
    return base;
}

// A fixed-step run's usual switches (no sound, seed 12345, steps of 12.5 ms, eight a frame), then
// more (which win).
inline std::map<std::string, std::string> fixedStepEnv(const std::map<std::string, std::string>& more = {}) {
    return runEnv({{"SDL_AUDIODRIVER", "dummy"},
                   {"VEXA_MUTE", "1"},
                   {"VEXA_SEED", "12345"},
                   {"VEXA_FIXEDDT", "0.0125"},
                   {"VEXA_SIMSTEPS", "8"}},
                  more);
}

// The process whose working folder is folder and whose program is named name, or "" (read from
// /proc, as the game is started behind a timeout wrapper).
inline std::string processIn(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code ignored;
        const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", ignored);
        if (ignored || cwd != folder) {
            continue;
        }
        std::string comm = readFile(entry.path() / "comm");
        while (!comm.empty() && comm.back() == '\n') {
            comm.pop_back();
        }
        if (name.compare(0, comm.size(), comm) == 0 && !comm.empty()) {
            return pid;
        }
    }
    return "";
}

// The width and height in a PNG file's header; 0, 0 when it is no PNG.
inline std::pair<uint32_t, uint32_t> pngSize(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// How often needle stands in text, counting runs that do not overlap.
inline size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

// Each needle is found in the text after the previous one; the first missing one, or "" when
// all are there in order.
inline std::string missingInOrder(const std::string& text, const std::vector<std::string>& needles) {
    size_t at = 0;
    for (const std::string& needle : needles) {
        const size_t found = text.find(needle, at);
        if (found == std::string::npos) {
            return needle;
        }
        at = found + needle.size();
    }
    return "";
}

}  // namespace vexa::test
