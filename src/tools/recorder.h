// The replay recorder's switch, as the main loop reads it for its frame-rate cap.
#pragma once

namespace vexa::gameplay {

struct Recorder {
    // VEXA_RECORD is set and not empty (read once).
    static bool recordingOn();
};

}  // namespace vexa::gameplay
