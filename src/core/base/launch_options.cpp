#include "core/base/launch_options.h"

#include "core/base/log.h"

#include <cstdlib>
#include <string_view>

namespace vexa {
namespace {

// A "--screenshot" list whose last frame is never reached leaves a run with no end, and one cut
// off by the end of the line does nothing: either is told once, naming what the option got.
void warnAboutFrameList(int left, char** values, int32_t finalFrame) {
    if (left == 0) {
        logWarn("command line: --screenshot without a file and a frame list: ignored");
    } else if (left == 1) {
        logWarn("command line: --screenshot {} without a frame list: ignored", values[0]);
    } else if (finalFrame < 1) {
        logWarn("command line: --screenshot {} {}: the last frame is {}, which no run reaches", values[0], values[1],
                finalFrame);
    }
}

// Appends the numbers of a "--screenshot" frame list, then moves the last one to finalFrame.
void readFrameList(std::string_view list, LaunchOptions& out) {
    size_t start = 0;
    bool any = false;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            comma = list.size();
        }
        const std::string piece(list.substr(start, comma - start));
        if (!piece.empty()) {
            out.shotFrames.push_back(std::atoi(piece.c_str()));
            any = true;
        }
        start = comma + 1;
    }
    if (any) {
        out.finalFrame = out.shotFrames.back();
        out.shotFrames.pop_back();
    } else {
        out.finalFrame = 0;
    }
}

}  // namespace

void parseCommandLine(int argc, char** argv, LaunchOptions& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const int left = argc - 1 - i;  // arguments after this one
        auto value = [&](int n) { return std::string(argv[i + n]); };
        if (arg == "--update-wait" && left >= 1) {
            i += 1;
        } else if (arg == "--assets" && left >= 1) {
            out.assets = std::filesystem::path(value(1));
            i += 1;
        } else if (arg == "--settings" && left >= 1) {
            out.settings = std::filesystem::path(value(1));
            i += 1;
        } else if (arg == "--state" && left >= 1) {
            out.state = value(1);
            i += 1;
        } else if (arg == "--pipeline" && left >= 1) {
            out.pipeline = value(1);
            i += 1;
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--windowed") {
            out.windowed = true;
        } else if (arg == "--screenshot" && left >= 2) {
            out.screenshotFile = value(1);
            readFrameList(argv[i + 2], out);
            warnAboutFrameList(left, argv + i + 1, out.finalFrame);
            i += 2;
        } else if (arg == "--screenshot") {
            warnAboutFrameList(left, argv + i + 1, 0);
        }
    }
}

}  // namespace vexa
