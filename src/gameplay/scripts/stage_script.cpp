/*
 * Maps a stage's script name to a new script object through a fixed table. The lookup compares
 * names row by row and calls the maker of the first match. A name without a row still yields a
 * working base script, so the caller never receives null.
 */
#include "gameplay/scripts/stage_script.h"

#include "core/base/log.h"
#include "gameplay/scripts/playroom_script.h"
#include "gameplay/scripts/stage1b_script.h"
#include "gameplay/scripts/stage2b_script.h"
#include "gameplay/scripts/stage4b_script.h"
#include "gameplay/scripts/stage4c_script.h"
#include "gameplay/scripts/stage6b_script.h"

namespace vexa::gameplay {

namespace {

// Gives every script class a maker with the same signature, returning the base pointer, so that
// plain function pointers fit in one table.
template <class Script>
std::unique_ptr<StageScript> make() {
    return std::make_unique<Script>();
}

struct ScriptEntry {
    const char* name;
    std::unique_ptr<StageScript> (*make)();
};

// One row per scripted stage.
const ScriptEntry kScripts[] = {
    {"stage1b", make<Stage1bScript>},
    {"stage2b", make<Stage2bScript>},
    {"stage4b", make<Stage4bScript>},
    {"stage4c", make<Stage4cScript>},
    {"stage6b", make<Stage6bScript>},
    {"playroom", make<PlayroomScript>},
};

}  // namespace

std::unique_ptr<StageScript> makeStageScript(const std::string& name) {
    for (const ScriptEntry& entry : kScripts) {
        if (name == entry.name) {
            return entry.make();
        }
    }
    // An empty name is the normal case of a stage without a script, so only other names are
    // logged.
    if (!name.empty()) {
        logWarn("stage script '{}' unknown", name);
    }
    return std::make_unique<StageScript>();
}

}  // namespace vexa::gameplay
