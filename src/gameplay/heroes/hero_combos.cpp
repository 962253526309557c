// The hero's attacks on foot: taking an item in reach, a weapon blow or throw, and the combo
// rows, which advance blow by blow while the player keeps pressing, branch into another row
// half-way, and end in a turn blow when the player reverses.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// A change of direction by more than 120 and less than 240 degrees.
bool reverses(float a, float b) {
    const float d = std::fabs(a - b);
    return d > 2.094f && d < 4.189f;
}

// The weapon blow clip of each weapon type when the description gives none.
constexpr int kWeaponAnims[9] = {0, 0, 1, 2, 0, 3, 4, 5, 0};

bool isGun(int type) { return type >= 5 && type <= 7; }

}  // namespace

// A row's button is 1 (punch) or 2 (kick); no other button starts or continues a row.
bool Hero::rowButtonDown(int row) const {
    const int button = combos[size_t(row)].button;
    return (button == ButtonPunch || button == ButtonKick) && pressed[button];
}

// A layout entry names a row only when it is one, and a row without blows never runs.
bool Hero::startsRow(int row) const {
    return row >= 0 && row < comboCount && !combos[size_t(row)].blows.empty();
}

bool Hero::weaponThrowGesture(int kick, int punch) const {
    const float window = changes().weaponThrowWindow;
    return window > 0.0f && heldWeapon >= 0 && pressed[punch] && !pressed[kick] && sincePress[kick] <= window;
}

int Hero::weaponAnimFor(int type) {
    const int builtIn = type >= 0 && type <= 8 ? kWeaponAnims[type] : 0;
    const nlohmann::json& hero = def().hero;
    const auto list = hero.find("weaponAnims");
    if (list == hero.end() || !list->is_array()) {
        return builtIn;
    }
    // An entry past the list's end or outside the six weapon blow clips would name no clip.
    const bool inList = type >= 0 && size_t(type) < list->size() && (*list)[size_t(type)].is_number_integer();
    const int entry = inList ? (*list)[size_t(type)].get<int>() : -1;
    if (entry >= 0 && entry <= 5) {
        return entry;
    }
    if (!weaponAnimsWarned) {
        weaponAnimsWarned = true;
        logWarn("hero {}: \"weaponAnims\" names no weapon blow clip for weapon type {}, the built-in {} used", def().id,
                type, builtIn);
    }
    return builtIn;
}

void Hero::comboStep() {
    const float entryFacing = wantedFacing;
    bool throwDecided = false;
    int cancelledRow = -1;
    if (startsRow(combo)) {
        const ComboDef& row = combos[size_t(combo)];
        ComboRowState& state = comboRowState[combo];
        if (row.button == ButtonKick && state.blow == 0 && !blowLanded && comboTime < row.blows.front().hit &&
            weaponThrowGesture(ButtonKick, ButtonPunch)) {
            logInfo("hero {} throws the weapon: punch {:.3f} s after kick", def().id, sincePress[ButtonKick]);
            prevCombo = combo;
            branchTime = comboTime;
            state = ComboRowState{};
            cancelledRow = combo;
            combo = -1;
            branch = -1;
            turnBlow = 0;
            trails.stopAll();
            throwDecided = true;
        }
    }
    if (combo >= 0) {
        if (startsRow(combo)) {
            runRow(entryFacing);
        }
        return;
    }
    if (!startAttack(throwDecided, cancelledRow)) {
        startRow();
    }
}

// An item in reach, a throw or a weapon blow on punch; true when one was started.
bool Hero::startAttack(bool throwDecided, int cancelledRow) {
    if (!pressed[ButtonPunch]) {
        return false;
    }
    bool item = false;
    if (world->services) {
        const int powerUp = world->services->findPowerUp(pelvisPosition);
        if (powerUp >= 0) {
            itemKind = 0;
            itemIndex = powerUp;
            item = true;
        }
        WeaponInfo info;
        const int weapon = world->services->findWeapon(pelvisPosition, &info, -1);
        if (weapon >= 0 && heldWeapon < 0) {
            itemKind = 1;
            itemIndex = weapon;
            item = true;
        }
    }
    if (item) {
        startTakingItem(cancelledRow);
        return true;
    }
    const bool emptyGun = isGun(heldWeapon) && ammo <= 0;
    if (throwDecided || weaponThrowGesture(ButtonKick, ButtonPunch) ||
        (heldWeapon >= 0 && (pressed[ButtonKick] || emptyGun))) {
        weaponAnim = 0;
        weaponThrow = true;
        startWeaponBlow(cancelledRow);
        return true;
    }
    if (heldWeapon < 0 || heldWeapon > 8) {
        return false;
    }
    weaponAnim = weaponAnimFor(heldWeapon);
    if (heldWeapon == 5 || heldWeapon == 7) {
        --ammo;
    }
    if (isGun(heldWeapon)) {
        shotFired = false;
    }
    weaponThrow = false;
    startWeaponBlow(cancelledRow);
    return true;
}

// The cross-fade out of what the hero did, unless it stands settled on its guard; a row cut
// by a throw is the clip left.
void Hero::keepBlendSource(int cancelledRow) {
    const ClipInfo& guard = clipInfo(clipIds[ClipGuard]);
    if (!(status == HeroWaiting && blendProgress >= 1.0f && guard.runTime <= guard.end)) {
        noteBlendSource();
        blendProgress = 0.0f;
    }
    if (cancelledRow >= 0) {
        blendFrom = cancelledRow;
        blendProgress = 0.0f;
    }
}

void Hero::startWeaponBlow(int cancelledRow) {
    absorbRootMotion();
    keepBlendSource(cancelledRow);
    status = HeroWeaponBlow;
    swingSoundDone = false;
    playVoice(randomBit());
    const int clip = clipIds[ClipWeaponBlow1 + std::clamp(weaponAnim, 0, 5)];
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    playClip(clip, c.start);
    finishPose();
    recentreRoot();
    faceNearestEnemy();
}

void Hero::startTakingItem(int cancelledRow) {
    absorbRootMotion();
    keepBlendSource(cancelledRow);
    status = HeroTakingItem;
    const int clip = clipIds[ClipTakingPowerUp];
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    playClip(clip, c.start);
    finishPose();
    recentreRoot();
}

// The first row whose button went down, near or far by the nearest enemy's distance.
void Hero::startRow() {
    const int rows = std::min(comboCount, comboLayout.ground);
    int row = -1;
    for (int r = 0; r < rows && row < 0; ++r) {
        if (!combos[size_t(r)].blows.empty() && rowButtonDown(r)) {
            row = r;
        }
    }
    if (row < 0) {
        return;
    }
    const bool hasNearest = nearestEnemy >= 0 && size_t(nearestEnemy) < enemyDistSq.size();
    const float distSq = hasNearest ? enemyDistSq[size_t(nearestEnemy)] : 0.0f;
    if (row == comboLayout.near || row == comboLayout.far) {
        row = hasNearest && distSq < def().shortComboDistance ? comboLayout.near : comboLayout.far;
    }
    if (!startsRow(row)) {
        return;
    }
    const ClipInfo& guard = clipInfo(clipIds[ClipGuard]);
    if ((status != HeroWaiting || guard.runTime > guard.end) && (row != blendFrom || blendProgress >= 1.0f)) {
        blendProgress = 0.0f;
        noteBlendSource();
    }
    combo = row;
    comboRowState[row] = ComboRowState{};
    comboTime = combos[size_t(row)].blows.front().start;
    absorbRootMotion();
    playClip(row <= 4 ? comboClipIds[row] : -1, comboTime);
    finishPose();
    recentreRoot();
    lastHitEnemy = -1;
    swingSoundDone = false;
    branch = -1;
    prevCombo = -1;
    turnBlow = 0;
    faceNearestEnemy();
    logDebug("hero combo {} start, nearest enemy {:.2f} m", row, hasNearest ? std::sqrt(distSq) : -1.0f);
}

// One step of the running row: presses and branches, turns, time, the end of a blow.
void Hero::runRow(float entryFacing) {
    const int m = combo;
    const ComboDef& row = combos[size_t(m)];
    ComboRowState& state = comboRowState[m];
    const int n = int(row.blows.size());
    const bool hasNearest = nearestEnemy >= 0 && size_t(nearestEnemy) < enemyDistSq.size();
    const float distSq = hasNearest ? enemyDistSq[size_t(nearestEnemy)] : 1e9f;
    if (rowButtonDown(m)) {
        state.again = true;
    } else if (!state.again && branch < 0) {
        const ComboLayout& layout = comboLayout;
        if (m == layout.single && startsRow(layout.near) && rowButtonDown(layout.near)) {
            const bool close = hasNearest && distSq < def().shortComboDistance / layout.branchDiv;
            const int to = close || state.blow == n ? layout.branchNear : layout.branchFar;
            logDebug("hero combo branch picks {}, nearest enemy {:.2f} m", to, hasNearest ? std::sqrt(distSq) : -1.0f);
            if (startsRow(to)) {
                branch = to;
                state.again = true;
            }
        } else if (m != layout.single && startsRow(layout.single) && rowButtonDown(layout.single)) {
            branch = layout.single;
            state.again = true;
        } else {
            branch = -1;
        }
    }

    if (comboTime < 0.1f) {
        if (heldWeapon >= 0 && pressed[ButtonPunch] && pressed[ButtonKick]) {
            return;
        }
        if (turnRequest(m, entryFacing, true)) {
            return;
        }
    } else if (turnBlow == 0) {
        turnRequest(m, entryFacing, false);
    }

    if (comboTime >= row.endHitTime && state.blow == n - 1) {
        trails.stopAll();
    }
    const float dt = world->worldDt;
    float stepTime = dt;
    if (comboSlowTime > 0.0f) {
        comboSlowTime -= dt;
        stepTime = dt * 0.5f;
    }
    const int i = std::clamp(state.blow, 0, n - 1);
    comboTime += stepTime;
    if (comboTime >= row.blows[size_t(i)].end) {
        nextBlow(m, entryFacing);
    }
}

// A reversal of the held direction: at once it starts the turn blow (true), later it is kept
// for the end of the blow. The row does not steer the hero: the wanted facing stays.
bool Hero::turnRequest(int row, float entryFacing, bool now) {
    if (!steerFromInput()) {
        return false;
    }
    const float asked = wantedFacing;
    wantedFacing = entryFacing;
    if (!reverses(asked, entryFacing)) {
        return false;
    }
    turnBlow = combos[size_t(row)].button == ButtonPunch ? 1 : 2;
    if (!now) {
        return false;
    }
    playVoice(randomBit() + (turnBlow == 2 ? 2 : 0));
    startTurnBlow(comboRowState[row].blow, entryFacing);
    return true;
}

// The end of a blow: the row goes on (into a pending turn, a branch or its own next blow) when
// it was asked to and the first blow landed, else it ends.
void Hero::nextBlow(int m, float entryFacing) {
    ComboRowState& state = comboRowState[m];
    const int n = int(combos[size_t(m)].blows.size());
    faceNearestEnemy();
    const int b = ++state.blow;
    swingSoundDone = false;
    if (!(state.again && (blowLanded || b > 1) && b < n)) {
        endRow(m);
        return;
    }
    if (turnBlow != 0) {
        startTurnBlow(state.blow, entryFacing);
        return;
    }
    if (branch >= 0) {
        branchInto(m, branch, b);
    } else {
        prevCombo = -1;
    }
    const int r = combo;
    const ComboDef& now = combos[size_t(r)];
    ComboRowState& running = comboRowState[r];
    const int last = int(now.blows.size()) - 1;
    const ComboBlowDef& next = now.blows[size_t(std::clamp(running.blow, 0, last))];
    playVoice(randomBit() + (next.power > 4 ? 2 : 0));
    if (running.blow == last && r >= 0 && r <= 2) {
        static const char* const labels[3] = {"combo 0", "combo 1", "combo 2"};
        startBeams(beams.comboEnd[r], labels[r]);
    }
    comboTime = next.start;
    running.again = false;
    blowLanded = false;
}

void Hero::branchInto(int from, int to, int at) {
    ComboRowState& state = comboRowState[to];
    const int last = int(combos[size_t(to)].blows.size()) - 1;
    state.blow = std::min(at, last);
    prevCombo = from;
    branchTime = comboTime;
    combo = to;
    logDebug("hero combo {} from {} at blow {}", to, from, at);
    if (comboLayout.branchSkip && to == comboLayout.branchNear) {
        state.blow = std::min(state.blow + 1, last);
    }
    comboTime = combos[size_t(to)].blows[size_t(state.blow)].start;
    state.again = false;
    absorbRootMotion();
    playClip(to <= 4 ? comboClipIds[to] : -1, comboTime);
    blendProgress = 0.0f;
    blendFrom = from;
    finishPose();
    recentreRoot();
    lastHitEnemy = -1;
    swingSoundDone = false;
    branch = -1;
}

// Back on guard after the row's last blow, or after a blow that was not followed up.
void Hero::endRow(int m) {
    ComboRowState& state = comboRowState[m];
    const int n = int(combos[size_t(m)].blows.size());
    swingSoundDone = true;
    fallStarted = false;
    blowLanded = false;
    comboTime -= world->worldDt;
    --state.blow;
    absorbRootMotion();
    if (state.blow < n - 1) {
        blendFrom = m;
        blendProgress = 0.0f;
    } else {
        blendProgress = 1.0f;
    }
    noteBlendSource();
    enterWaiting();
    playClip(clipIds[ClipGuard], clipInfo(clipIds[ClipGuard]).runTime);
    prevCombo = -1;
    finishPose();
    recentreRoot();
    combo = -1;
    branch = -1;
    walkTime = 0.2f;
    trails.stopAll();
}

void Hero::startTurnBlow(int& rowBlow, float entryFacing) {
    blowLanded = false;
    swingSoundDone = true;
    comboTime -= world->worldDt;
    --rowBlow;
    const int clip = clipIds[turnBlow == 1 ? ClipTurnPunch : ClipTurnKick];
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    absorbRootMotion();
    blendProgress = 0.0f;
    blendFrom = combo;
    playClip(clip, c.start);
    finishPose();
    recentreRoot();
    wantedFacing = entryFacing + 3.1416f;
    if (wantedFacing > 3.1416f) {
        wantedFacing -= 6.2832f;
    }
    facing = wantedFacing;
    if (heightFromClip) {
        requestPoseFade(0.15f);
    }
    status = HeroTurning;
    combo = -1;
    swingSoundDone = false;
    trails.stopAll();
}

// A row the combo step passes by, told once.
void Hero::checkComboData() {
    for (int r = 0; r < comboCount; ++r) {
        if (combos[size_t(r)].blows.empty()) {
            logWarn("hero {}: combo row {} has no blows and never starts", def().id, r);
        }
    }
}

}  // namespace vexa::gameplay
