// The hero's settings read from its description's "features" and from its model: clip numbers,
// head turn, clip windows, jump play, combo motions, limbs, the move records, throws, beams and
// the combo rows. Typed reads go through the JSON library, so a wrong type leaves the constructor
// as the library's own error.
#include "core/base/log.h"
#include "core/base/number_text.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"

#include <algorithm>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// Fills the hero's settings from two sources: the JSON "features" of its description and the JSON
// extras stored on nodes of its model. readDescription fixes the order. Clip ids come first
// because the jump play looks clips up by them, the model's extras come before the jump play and
// combo steps that use them, and the combo clips are added before readCombos sets their ranges.
// Defaults are mostly written where a key is read, so an absent key gives a usable value. Bone
// indices such as headBone and rHandBone must already be set when the reading starts.
const json& emptyObject() {
    // Static, so references handed out by memberOr stay valid after the call.
    static const json empty = json::object();
    return empty;
}

// The member of an object, or an empty object when absent.
const json& memberOr(const json& object, const char* key) {
    if (!object.is_object()) {
        return emptyObject();
    }
    const auto found = object.find(key);
    // Both arms are const references, so nothing is copied: the result points into the given
    // object, which must outlive it. A member that is present is returned whatever its kind, so
    // callers that need an object test for it.
    return found != object.end() ? *found : emptyObject();
}

bool has(const json& object, const char* key) { return object.is_object() && object.contains(key); }

// The node's extras as an object; broken text and other kinds give an empty object.
json nodeExtras(const scene::Model& model, int node) {
    // The range test lets callers pass a failed lookup such as -1 and get an empty object back.
    if (node < 0 || node >= int(model.nodes.size()) || model.nodes[size_t(node)].extras.empty()) {
        return json::object();
    }
    // The false argument turns parse exceptions off: broken text gives a discarded value, which
    // fails the is_object test below.
    json parsed = json::parse(model.nodes[size_t(node)].extras, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

bool isNumber(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number();
}

JumpBlow readJumpBlow(const json& e) {
    JumpBlow b;
    // Buttons are stored as 1 for punch and 2 for anything else, so an unknown word counts as
    // kick.
    b.button = e.value("button", std::string("kick")) == "punch" ? 1 : 2;
    // Blows are counted from 1 in the description and from 0 here: "blow" 3 becomes 2, while 0
    // gives -1 and is raised to 0.
    b.blow = std::clamp(e.value("blow", 1) - 1, 0, 2);
    b.ready = e.value("ready", 0.5f);
    b.beforeEnd = e.value("beforeEnd", -1.0f);
    b.cuesKick = e.value("cues", std::string("kick")) == "kick";
    return b;
}

std::vector<JumpBlow> readJumpBlows(const json& list) {
    std::vector<JumpBlow> blows;
    for (const json& e : list) {
        blows.push_back(readJumpBlow(e));
    }
    return blows;
}

// The throw type of a key: decimal, clamped to 0..5.
int throwTypeOf(const std::string& key) { return std::clamp(stoi32(key), 0, 5); }

}  // namespace

// The first source wins and the second is asked only when the first has no number under the key; a
// string or null there counts as absent. The found flag lets the caller tell a given 0 from the
// fallback.
float numberFromEither(const json& first, const json& second, const char* key, float fallback, bool& found) {
    for (const json* source : {&first, &second}) {
        if (source->is_object() && isNumber(*source, key)) {
            found = true;
            return (*source)[key].get<float>();
        }
    }
    found = false;
    return fallback;
}

// Replaces the list rather than adding to it. Names with no bone in the model are dropped, so the
// result can be shorter than the description's list, or empty.
void readBoneList(Hero& hero, const json& list, std::vector<int32_t>& out) {
    out.clear();
    for (const json& name : list) {
        const int bone = hero.boneIndex(name.get<std::string>());
        if (bone >= 0) {
            out.push_back(bone);
        }
    }
}

// An entry is kept even when its limb has no bone, so limb can be negative here, unlike in
// readBoneList.
std::vector<Beam> readBeams(Hero& hero, const json& list) {
    std::vector<Beam> beams;
    for (const json& e : list) {
        Beam b;
        b.beam = e.value("beam", 0);
        b.type = e.value("type", 0);
        b.limb = hero.boneIndex(e.value("limb", std::string("lFoot")));
        b.isDouble = e.value("double", false);
        beams.push_back(b);
    }
    return beams;
}

void Hero::readDescription() {
    readClipIds();
    // Carries the model's jump play from readModelExtras to readJumpPlay, which ranks it above the
    // description's.
    json modelJumpPlay = json::object();
    readModelExtras(modelJumpPlay);
    readJumpPlay(modelJumpPlay);
    readComboMotions();
    readLimbs();
    readMoveSettings();
    readThrows();
    readBeamLists();
    readCombos();
    // Comes after readCombos because that step can still move the clips' starts and ends to the
    // model's windows.
    analyseJumpPlay();
}

void Hero::readClipIds() {
    for (int i = 0; i < kHeroClipCount; ++i) {
        clipIds[i] = clipOrdinal(kHeroClipNames[i]);
    }
}

// The head's "headTurn", the biped root's "clips" and "jumpPlay".
void Hero::readModelExtras(json& modelJumpPlay) {
    if (headBone >= 0) {
        const json extras = nodeExtras(model(), headBone);
        const json& turn = memberOr(extras, "headTurn");
        // memberOr answers an absent key with an empty object, which would pass is_object alone.
        // The has test keeps headTurn's earlier values from being overwritten by the defaults
        // below when the model says nothing.
        if (turn.is_object() && has(extras, "headTurn")) {
            headTurn.limit = turn.value("limit", 1.2f);
            headTurn.neckShare = std::clamp(turn.value("neckShare", 0.0f), 0.0f, 1.0f);
        }
    }
    const json root = nodeExtras(model(), model().findBipedRoot());
    const json& windows = memberOr(root, "clips");
    if (windows.is_object()) {
        for (const auto& [motion, window] : windows.items()) {
            if (window.is_object()) {
                // A bound of -1 means not given: a window with only "end" 1.4 is kept as -1 and
                // 1.4, and readCombos then leaves the clip's own start alone.
                clipWindows[motion] = ClipWindow{window.value("start", -1.0f), window.value("end", -1.0f)};
            }
        }
    }
    const json& play = memberOr(root, "jumpPlay");
    if (play.is_object()) {
        // Copied out, because play refers into root, which ends with this method.
        modelJumpPlay = play;
    }
}

void Hero::readJumpPlay(const json& modelJumpPlay) {
    const json& top = memberOr(def().features, "jumpBlowPlay");
    const json& described = top.is_object() ? top : emptyObject();
    for (int i = 0; i < 3; ++i) {
        // Relies on the three jump kick clips having consecutive ids from ClipJumpKick1, in the
        // same order as jumpPlay.
        const int clip = clipIds[ClipJumpKick1 + i];
        if (clip < 0) {
            continue;
        }
        const std::string& motion = clipInfo(clip).motion;
        const json& a = memberOr(modelJumpPlay, motion.c_str());
        const json& b = memberOr(described, motion.c_str());
        JumpPlay& p = jumpPlay[i];
        bool entryFound = false;
        bool exitFound = false;
        bool found = false;
        p.entry = numberFromEither(a, b, "entry", 0.0f, entryFound);
        p.exit = numberFromEither(a, b, "exit", 0.0f, exitFound);
        // The fallback is the value the field already holds, so an absent key changes nothing
        // unless that value is below the minimum. Negative values become 0.
        p.blendIn = std::max(0.0f, numberFromEither(a, b, "blendIn", p.blendIn, found));
        p.blendOut = std::max(0.0f, numberFromEither(a, b, "blendOut", p.blendOut, found));
        p.pace = std::max(0.0f, numberFromEither(a, b, "pace", p.pace, found));
        // The landing pace has a minimum above zero, so a given 0 becomes 0.05.
        p.landPace = std::max(0.05f, numberFromEither(a, b, "landPace", p.landPace, found));
        const bool off = a.is_object() && a.value("off", false);
        // Both entry and exit must be given, though each may come from a different source: entry
        // from the model and exit from the description is enough. Only the model can switch the
        // clip off.
        p.playsClip = entryFound && exitFound && !off;
    }
}

void Hero::readComboMotions() {
    const json& given = memberOr(def().features, "comboMotions");
    // Names are replaced by position: a list of two changes the first two motions and leaves the
    // other three, and entries past the fifth are ignored.
    for (size_t i = 0; i < std::min<size_t>(5, given.size()); ++i) {
        comboMotions[i] = given[i].get<std::string>();
    }
    for (int i = 0; i < 5; ++i) {
        const int anim = model().findAnimation(comboMotions[i]);
        if (anim >= 0) {
            // The times start at zero; readCombos later hands the row's real range to the clip
            // analysis. The id on the next line is the last clip's index, so no other clip may be
            // added in between.
            addClip(ClipInfo{comboMotions[i], 0.0f, 0.0f, 0.0f, 0.0f, anim, 0.0f});
            comboClipIds[i] = clipCount() - 1;
        }
    }
}

void Hero::readLimbs() {
    std::string names[8] = {"rHand", "lHand", "rFoot", "lFoot", "rCalf", "lCalf", "rForeArm", "lForeArm"};
    const json& given = memberOr(def().features, "limbs");
    for (size_t i = 0; i < std::min<size_t>(8, given.size()); ++i) {
        names[i] = given[i].get<std::string>();
    }
    for (int i = 0; i < 8; ++i) {
        limbBones[i] = boneIndex(names[i]);
    }
    // Only the two forearms have a substitute, the hand of the same side. The other six limbs keep
    // whatever boneIndex returned.
    if (limbBones[6] < 0) {
        limbBones[6] = rHandBone;
    }
    if (limbBones[7] < 0) {
        limbBones[7] = lHandBone;
    }
}

void Hero::readMoveSettings() {
    const json& h = def().features;
    // The has test must come before the [] read, since [] on a const JSON object requires the key
    // to exist. The same pattern guards the other sections below.
    if (has(h, "comboLayout")) {
        const json& o = h["comboLayout"];
        comboLayout.near = o.value("near", 1);
        comboLayout.far = o.value("far", 0);
        comboLayout.single = o.value("single", 2);
        comboLayout.ground = o.value("ground", 3);
        comboLayout.branchNear = o.value("branchNear", -1);
        comboLayout.branchFar = o.value("branchFar", -1);
        comboLayout.branchDiv = o.value("branchDiv", 1.5f);
        comboLayout.branchSkip = o.value("branchSkip", true);
    }
    // A negative branch row means "same as the main one": with "near" 1 and no "branchNear",
    // branchNear becomes 1. It stands outside the block above so that it also covers a description
    // without "comboLayout".
    if (comboLayout.branchNear < 0) {
        comboLayout.branchNear = comboLayout.near;
    }
    if (comboLayout.branchFar < 0) {
        comboLayout.branchFar = comboLayout.far;
    }
    // Keeps the value above zero: a given 0 or negative number becomes 0.1.
    comboLayout.branchDiv = std::max(comboLayout.branchDiv, 0.1f);

    if (has(h, "finisher")) {
        const json& o = h["finisher"];
        // Naming the section is enough to enable the finisher, unless it says "enabled": false.
        finisher.enabled = o.value("enabled", true);
        finisher.fromEndHit = o.value("fromEndHit", false);
        finisher.combo = o.value("combo", 1);
        finisher.power = o.value("power", 2);
        finisher.offset = o.value("offset", 0.1f);
        finisher.rate = o.value("rate", 200.0f);
        finisher.div = o.value("div", 20);
    }

    const float fallSpeed = constant("combo1fallspeed", -1.2f);
    // Set before the section is looked for, so a hero without "airCombo" still gets the fall speed
    // from the constant.
    airCombo.vy0 = fallSpeed;
    if (has(h, "airCombo")) {
        const json& o = h["airCombo"];
        airCombo.combo = o.value("combo", 1);
        // Reads the combo set just above as its default, so this order matters: "combo" 2 without
        // "ref" gives ref 2.
        airCombo.ref = o.value("ref", airCombo.combo);
        airCombo.afterEndHit = o.value("afterEndHit", false);
        airCombo.orFirstBlow = o.value("orFirstBlow", true);
        airCombo.vy0 = o.value("vy0", fallSpeed);
    }

    runBlowButton = h.value("runBlowButton", std::string("kick")) == "punch" ? 1 : 2;
    if (has(h, "runBlow")) {
        const json& o = h["runBlow"];
        runBlow.untilEndHit = o.value("until", std::string("end")) == "endHit";
        runBlow.minus = o.value("minus", 0.4f);
        runBlow.repeatPower = o.value("repeatPower", 2);
        // An absent "repeat" or "final" arrives as an empty object and leaves that bone list
        // empty; the single-bone keys in the else branch are not consulted.
        readBoneList(*this, memberOr(o, "repeat"), runBlow.repeatBones);
        readBoneList(*this, memberOr(o, "final"), runBlow.finalBones);
    } else {
        runBlow.finalBones = {boneIndex(h.value("runBlowBone1", std::string("rFoot"))),
                              boneIndex(h.value("runBlowBone2", std::string("rCalf")))};
        // Without a "runBlow" section the repeated and the final blow strike with the same two
        // bones.
        runBlow.repeatBones = runBlow.finalBones;
    }

    const json& kicks = memberOr(h, "jumpKicks");
    jumpKicks.window = kicks.value("window", 1.15f);
    static const char* const kickBones[3] = {"lFoot", "lCalf", "rFoot"};
    for (int i = 0; i < 3; ++i) {
        const json& bones = memberOr(kicks, "bones");
        // Each of the three kicks is settled separately: with two lists in "bones", the third kick
        // still falls back to "jumpKick3Bone", and then to rFoot.
        if (has(kicks, "bones") && bones.size() > size_t(i)) {
            readBoneList(*this, bones[size_t(i)], jumpKicks.bones[i]);
        } else {
            const std::string key = "jumpKick" + std::to_string(i + 1) + "Bone";
            jumpKicks.bones[i] = {boneIndex(h.value(key, std::string(kickBones[i])))};
        }
    }

    if (has(h, "jump")) {
        const json& o = h["jump"];
        const json& blows = memberOr(o, "blows");
        // A blow list is replaced only when its key is present, so giving "moving" alone leaves
        // the standing blows as they were.
        if (has(blows, "moving")) {
            jump.movingBlows = readJumpBlows(blows["moving"]);
        }
        if (has(blows, "standing")) {
            jump.standingBlows = readJumpBlows(blows["standing"]);
        }
        jump.blendIn = o.value("blendIn", 6.0f);
        jump.blendOut = o.value("blendOut", 0.5f);
        jump.blendSplit = o.value("blendSplit", 0.4f);
        jump.blendNearFloor = o.value("blendNearFloor", 4.0f);
        jump.nearFloor = o.value("nearFloor", 0.15f);
        jump.fallAbove = o.value("fallAbove", 0.1f);
        jump.land = o.value("land", 0.1f);
        jump.blowLanding = o.value("blowLanding", 1.5f);
        jump.landCutsBlow = o.value("landCutsBlow", false);
        jump.walkSpeed = o.value("walkSpeed", 1.5f);
    }

    if (has(h, "superBlow")) {
        const json& o = h["superBlow"];
        superBlow.fromHitTime = o.value("from", std::string()) == "hitTime";
        superBlow.toEndHit = o.value("to", std::string()) == "endHit";
        const std::string hold = o.value("hold", std::string("endHit"));
        // The hold is stored as 1 for "hitTime", 2 for "none" and 0 for "endHit" or any other
        // word.
        superBlow.hold = hold == "hitTime" ? 1 : hold == "none" ? 2 : 0;
        superBlow.doubleAdvance = o.value("doubleAdvance", true);
        readBoneList(*this, memberOr(o, "bones"), superBlow.bones);
    } else {
        superBlow.bones = {boneIndex(h.value("superBlowBone1", std::string("lFoot"))),
                           boneIndex(h.value("superBlowBone2", std::string("lCalf")))};
    }
}

void Hero::readThrows() {
    // These two defaults are set before the early return, so a hero with no "throws" section still
    // has them.
    throws.hitBone[2] = rFootBone;
    throws.hitBone[3] = rHandBone;
    const json& h = def().features;
    if (!has(h, "throws")) {
        return;
    }
    const json& o = h["throws"];
    for (const auto& [key, value] : memberOr(o, "enemyTakingType").items()) {
        // Keys are clamped to the table, so "9" lands in slot 5 and can overwrite a value already
        // put there by "5".
        throws.enemyTakingType[throwTypeOf(key)] = value.get<int32_t>();
    }
    if (has(o, "hitBone")) {
        // A given table replaces the defaults as a whole: naming only type "1" leaves types 2 and
        // 3 at -1 rather than at the foot and hand set above.
        std::fill(std::begin(throws.hitBone), std::end(throws.hitBone), -1);
        for (const auto& [key, value] : o["hitBone"].items()) {
            throws.hitBone[throwTypeOf(key)] = boneIndex(value.get<std::string>());
        }
    }
    for (const auto& [key, value] : memberOr(o, "extraHitAt").items()) {
        throws.extraHitAt[throwTypeOf(key)] = value.get<float>();
    }
    throws.flipFacing = o.value("flipFacing", true);
    throws.backPower = o.value("backPower", false);
    throws.endBeforeAdvance = o.value("endBeforeAdvance", false);
    throws.backAwayFirst = o.value("backAwayFirst", false);
}

void Hero::readBeamLists() {
    // The defaults are filled in first, and a list in the description then replaces its whole row
    // instead of being merged. An empty list therefore leaves that row without beams.
    beams.superBlow = {{0, 0, lFootBone, true}, {1, 0, rFootBone, false}};
    beams.runBlow = {{0, 0, rFootBone, true}, {1, 1, lFootBone, false}};
    beams.comboEnd[0] = {{0, 0, lFootBone, true}};
    beams.comboEnd[1] = {{0, 0, lFootBone, true}};
    beams.comboEnd[2] = {{0, 0, lHandBone, false}, {1, 0, rHandBone, false}};
    const json& o = memberOr(def().features, "beams");
    if (has(o, "superBlow")) {
        beams.superBlow = gameplay::readBeams(*this, o["superBlow"]);
    }
    if (has(o, "runBlow")) {
        beams.runBlow = gameplay::readBeams(*this, o["runBlow"]);
    }
    const json& ends = memberOr(o, "comboEnd");
    // Combo ends are replaced by index: two lists given leave the third with its two hand beams.
    for (size_t i = 0; i < std::min<size_t>(3, ends.size()); ++i) {
        beams.comboEnd[i] = gameplay::readBeams(*this, ends[i]);
    }
}

// The rows, their hit ends from the model, the clip windows and the clip analysis.
void Hero::readCombos() {
    // A copy, so the hit ends and windows written below do not alter the description itself.
    combos = def().combos;
    if (combos.size() > 5) {
        // Each row keeps its state in five places: the rows past them could never run.
        logWarn("hero {}: {} combo rows, the first 5 kept", def().id, combos.size());
        combos.resize(5);
    }
    comboCount = int32_t(combos.size());

    for (int r = 0; r < comboCount; ++r) {
        std::vector<ComboBlowDef>& blows = combos[size_t(r)].blows;
        for (size_t b = 0; b < blows.size(); ++b) {
            // Hits are found by row and blow, both counted from 0: "combo0.1" is the second blow
            // of the first row.
            const HitDef* hitDef = findHit("combo" + std::to_string(r) + "." + std::to_string(b));
            if (hitDef && hitDef->end > 0.0f) {
                blows[b].end = hitDef->end;
                if (b + 1 < blows.size()) {
                    // The next blow starts where this one ends, which keeps the row without gaps:
                    // an end of 0.6 on "combo0.0" makes blow 1 start at 0.6.
                    blows[b + 1].start = hitDef->end;
                }
            }
        }
    }

    // Applied after the hit ends so that a window has the last word on the outer edges of a row.
    for (const auto& [motion, window] : clipWindows) {
        // There is no early exit, as several clips can share a motion and each must get the
        // window.
        for (ClipInfo& clip : clips) {
            if (clip.motion == motion) {
                clip.start = window.start >= 0.0f ? window.start : clip.start;
                clip.end = window.end >= 0.0f ? window.end : clip.end;
            }
        }
        for (int r = 0; r < comboCount; ++r) {
            std::vector<ComboBlowDef>& blows = combos[size_t(r)].blows;
            if (comboMotions[r] != motion || blows.empty()) {
                continue;
            }
            // Only the first start and the last end move; the borders between blows stay where the
            // hits put them.
            blows.front().start = window.start >= 0.0f ? window.start : blows.front().start;
            blows.back().end = window.end >= 0.0f ? window.end : blows.back().end;
        }
    }

    std::vector<ClipRange> ranges;
    for (int r = 0; r < std::min(5, comboCount); ++r) {
        const std::vector<ComboBlowDef>& blows = combos[size_t(r)].blows;
        // Rows whose motion has no clip, or which have no blows, are left out; front and back need
        // at least one blow.
        if (comboClipIds[r] >= 0 && !blows.empty()) {
            ranges.push_back(
                {clipInfo(comboClipIds[r]).animIndex, blows.front().start, blows.back().end, comboMotions[r]});
        }
    }
    // The analysis and the check come last, once the starts and ends have their final values.
    analyseClips(std::move(ranges));
    checkComboData();
}

// Step 17 of the reading: only a stage with an effects library.
void Hero::readEffects() {
    // Any word other than "slam", or no key, leaves this false.
    holdJumpIsSlam = def().features.value("holdJump", std::string()) == "slam";
    if (def().id == "alfred" && world->context) {
        gfx.load(*world->context, "poligonalgfx1.x", 1, 0.112f);
    }
}

}  // namespace vexa::gameplay
