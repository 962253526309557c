#include "gameplay/scripts/stage_script.h"

#include "core/base/log.h"
#include "gameplay/scripts/stage1b_script.h"
#include "gameplay/scripts/stage4c_script.h"

namespace vexa::gameplay {

namespace {

template <class Script>
std::unique_ptr<StageScript> make() {
    return std::make_unique<Script>();
}

struct ScriptEntry {
    const char* name;
    std::unique_ptr<StageScript> (*make)();
};

// One row per scripted stage. A stage whose script is not written yet plays the base script.
const ScriptEntry kScripts[] = {
    {"stage1b", make<Stage1bScript>},
    {"stage2b", make<StageScript>},
    {"stage4b", make<StageScript>},
    {"stage4c", make<Stage4cScript>},
    {"stage6b", make<StageScript>},
    {"playroom", make<StageScript>},
};

}  // namespace

std::unique_ptr<StageScript> makeStageScript(const std::string& name) {
    for (const ScriptEntry& entry : kScripts) {
        if (name == entry.name) {
            return entry.make();
        }
    }
    if (!name.empty()) {
        logWarn("stage script '{}' unknown", name);
    }
    return std::make_unique<StageScript>();
}

}  // namespace vexa::gameplay
