// Screenshots: the one PNG writer of the window's drawable, and the plan of a "--screenshot" run
// (which frames write which files, and which frames are drawn at all).
#pragma once

#include "core/base/launch_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// Reads the drawable of the window whose GL context is current back and writes it as PNG (UTF-8
// path). Logs "screenshot {}" when the file was written, else a warning; true when written.
bool writeScreenshot(const std::string& path);

// The F12 screenshots: "shot000.png", "shot001.png" ... in the working folder, counted per process.
std::string nextKeyShotName();

// The name of a shot of the "--screenshot" series: "<stem>_<frame><extension>" beside the file.
std::string seriesShotName(const std::string& file, int32_t frame);

class ShotPlan {
public:
    // drawBeforeShot: VEXA_DRAW_BEFORE_SHOT (null when unset); it counts only with "--screenshot".
    ShotPlan(const LaunchOptions& options, const char* drawBeforeShot);

    int32_t drawBeforeShot() const { return drawBefore_; }
    // The screenshots of the run: the series plus the final one.
    int shotCount() const;
    // Frame f (counted from 1) is drawn: always, unless drawBeforeShot limits drawing to the N
    // frames up to each screenshot.
    bool drawsFrame(int32_t frame) const;
    // The files written at the end of frame f, in order; finalReached when f ends the run.
    std::vector<std::string> shotsAt(int32_t frame, bool& finalReached) const;

private:
    std::string file_;            // "--screenshot" file, empty when not given
    std::vector<int32_t> frames_; // the series' frames
    int32_t finalFrame_ = 0;      // 0: none
    int32_t drawBefore_ = 0;      // 0: every frame is drawn
};

}  // namespace vexa
