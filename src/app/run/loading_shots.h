// Loading shots: with VEXA_LOADING_SHOT set, which frames of the loading screen are written as
// screenshots (at a displayed progress, a time into the key prompt or into a custom page) and
// the files' names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexa {

class LoadingShots {
public:
    // Reads VEXA_LOADING_SHOT.
    LoadingShots();
    // The plan of a value as VEXA_LOADING_SHOT would give it; none: no shots.
    explicit LoadingShots(const char* value);

    // The file of the shot due in this frame, or an empty path. A phase that is not showing
    // passes -1 for its seconds. Marks are taken strictly in order; the caller counts a shot
    // written in shotsTaken.
    std::filesystem::path nameFor(float progress, float promptSeconds, float pageSeconds) const;

    std::optional<std::string> value;  // VEXA_LOADING_SHOT, none when not set
    std::vector<float> marks;          // >= 1000 page, 2..1000 prompt, else progress
    uint64_t shotsTaken = 0;           // also the index of the next mark
    std::filesystem::path basePath;    // value up to its last "@"
};

}  // namespace vexa
