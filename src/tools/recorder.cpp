#include "tools/recorder.h"

#include <cstdlib>

namespace vexa::gameplay {

bool Recorder::recordingOn() {
    static const bool on = [] {
        const char* value = std::getenv("VEXA_RECORD");
        return value != nullptr && *value != '\0';
    }();
    return on;
}

}  // namespace vexa::gameplay
