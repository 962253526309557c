#include "gameplay/scripts/stage_script.h"

#include "core/base/log.h"

namespace vexa::gameplay {

std::unique_ptr<StageScript> makeStageScript(const std::string& name) {
    if (!name.empty()) {
        logWrite(LogWarning, fmt::format("stage script '{}' unknown", name));
    }
    return std::make_unique<StageScript>();
}

}  // namespace vexa::gameplay
