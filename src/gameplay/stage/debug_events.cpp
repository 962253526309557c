// The developer's hooks into the play: the event hook that takes a picture or freezes the
// simulation at a named moment, and the one-shot events that break a prop, set off an explosion
// or fire a missile at a given stage time.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_switches.h"

#include <cmath>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

// Until the clock is past the set time and checkpointHasProp accepts the index, this returns with
// the switch still set, so runDebugEvents tries again on its next call. The range test has to come
// before the index is used on stage.props.
void breakProp(Stage& stage, StageSwitches& s) {
    const int index = s.breakPropIndex;
    if (stage.world.stageClock <= s.breakPropTime || index < 0 || static_cast<size_t>(index) >= stage.propCount() ||
        !stage.checkpointHasProp(index)) {
        return;
    }
    s.breakProp = false;
    const PropDef& def = *stage.props[static_cast<size_t>(index)].def;
    Blow blow;
    blow.power = 1000;
    blow.count = 1;
    // The source sits halfway up the prop: pos.y 1 and height 2 give y 2.
    blow.sources[0] = {def.pos.x, def.pos.y + def.height * 0.5f, def.pos.z};
    stage.world.debugEvent("break prop");
    const int hit = stage.hitProps(blow);
    logInfo("debug: prop {} ({}) hit: {}", index, def.mesh, hit);
}

void explode(Stage& stage, StageSwitches& s) {
    if (stage.world.stageClock <= s.explodeTime) {
        return;
    }
    s.explode = false;
    const Vec3& p = s.explodePoint;
    logInfo("debug: an explosion at ({:.2f},{:.2f},{:.2f}) t={:.1f}", p.x, p.y, p.z, stage.world.stageClock);
    stage.explodeAt(0, p);
}

void fireMissile(Stage& stage, StageSwitches& s) {
    const Vec3& d = s.missileDirection;
    // A direction of all zeros holds the missile back and leaves its switch set.
    if (stage.world.stageClock <= s.missileTime || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)) {
        return;
    }
    s.missile = false;
    const Vec3& p = s.missileFrom;
    logInfo("debug: a missile from ({:.2f},{:.2f},{:.2f}) t={:.1f}", p.x, p.y, p.z, stage.world.stageClock);
    // The angle runs from +z towards +x: direction (0,0,1) gives 0, (1,0,0) about 1.57.
    stage.fireShot(0, p, d, std::atan2(d.x, d.z), -1);
}

}  // namespace

// A negative shotTime or freezeTimer means not triggered yet. The first event containing the
// wanted text sets it, and while it stays at zero or above later matches change nothing.
void StageWorld::debugEvent(const std::string& event) {
    const StageSwitches& s = stageSwitches();
    if (s.shotOn && shotTime < 0.0f && event.find(s.shotOnText) != std::string::npos) {
        shotTime = stageClock;
    }
    if (s.freezeOn && freezeTimer < 0.0f && event.find(s.freezeOnText) != std::string::npos) {
        const char* delay = std::getenv("VEXA_FREEZE_DELAY");
        const float seconds = delay ? static_cast<float>(std::atof(delay)) : 0.0f;
        // A missing, unreadable or non-positive delay becomes 0.0001, so the timer is above zero
        // once triggered.
        freezeTimer = seconds > 0.0f ? seconds : 0.0001f;
    }
}

void Stage::runDebugEvents() {
    StageSwitches& s = stageSwitches();
    if (s.breakProp) {
        breakProp(*this, s);
    }
    if (s.explode) {
        explode(*this, s);
    }
    if (s.missile) {
        fireMissile(*this, s);
    }
}

}  // namespace vexa::gameplay
