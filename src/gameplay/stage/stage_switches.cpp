/*
 * Turns the VEXA_ environment variables into one static record that callers of stageSwitches()
 * share by reference, so a caller can use up a one-shot event by writing to its field.
 */
#include "gameplay/stage/stage_switches.h"

#include "core/base/env_switch.h"

#include <cstdio>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

StageSwitches readSwitches() {
    StageSwitches s;
    if (const char* v = std::getenv("VEXA_EXITMENU")) {
        s.exitMenu = true;
        // Numbers missing from the text keep their defaults: "5,2" gives 5 and 2, while "5" leaves
        // the close time at -1, which sets exitMenuAlways on the next line.
        std::sscanf(v, "%f,%f", &s.exitMenuAt, &s.exitMenuClose);
        s.exitMenuAlways = s.exitMenuClose < 0.0f;
    }
    s.cameraLog = envSet("VEXA_CAMLOG");
    s.trace = envSet("VEXA_TRACE");
    if (const char* v = std::getenv("VEXA_GAMEOVER_AT")) {
        s.gameOverAt = static_cast<float>(std::atof(v));
    }
    s.layItems = envSet("VEXA_LAY_ITEMS");
    s.bounds = envSet("VEXA_BOUNDS");
    if (const char* v = std::getenv("VEXA_SHOT_ON")) {
        s.shotOn = true;
        s.shotOnText = v;
    }
    if (const char* v = std::getenv("VEXA_FREEZE_ON")) {
        s.freezeOn = true;
        s.freezeOnText = v;
    }
    if (const char* v = std::getenv("VEXA_BREAK_PROP")) {
        s.breakProp = std::sscanf(v, "%d,%f", &s.breakPropIndex, &s.breakPropTime) >= 1;
    }
    if (const char* v = std::getenv("VEXA_EXPLODE_AT")) {
        Vec3& p = s.explodePoint;
        // Three numbers are enough, since the time has a default of 8 s; with two the switch stays
        // off.
        s.explode = std::sscanf(v, "%f,%f,%f,%f", &p.x, &p.y, &p.z, &s.explodeTime) >= 3;
    }
    if (const char* v = std::getenv("VEXA_MISSILE_AT")) {
        Vec3& p = s.missileFrom;
        Vec3& d = s.missileDirection;
        s.missile = std::sscanf(v, "%f,%f,%f,%f,%f,%f,%f", &p.x, &p.y, &p.z, &d.x, &d.y, &d.z, &s.missileTime) >= 6;
    }
    return s;
}

}  // namespace

StageSwitches& stageSwitches() {
    static StageSwitches switches;
    static EnvReread reread;
    if (reread.due()) {
        // The whole record is replaced, so fields that callers changed during play return to what
        // the environment says.
        switches = readSwitches();
    }
    return switches;
}

}  // namespace vexa::gameplay
