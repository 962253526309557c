// The behaviour reader: attack profiles, AI extras and bands, animation switches, jumps, gun,
// entrance details and spawn rules, then the initial status. Values of the wrong kind read as
// absent, except the few lists whose elements must have one type.
#include "gameplay/enemies/behaviour_json.h"
#include "gameplay/enemies/enemy.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// Any other word, including the default "afterAttack", gives mode 1, the mode in which startAttack
// zeroes pauseTimer.
int pauseMode(const std::string& word) {
    if (word == "startup") return 2;
    if (word == "periodic") return 3;
    return 1;
}

// An unknown word falls back to waiting.
int spawnMode(const std::string& word) {
    if (word == "idle") return SpawnIdle;
    if (word == "entrance") return SpawnEntrance;
    if (word == "jump") return SpawnJump;
    if (word == "blow") return SpawnBlow;
    return SpawnWaiting;
}

// A step may be written as a bare string, which sets the action alone and leaves the other fields
// at their struct defaults, or as an object with conditions, where a distance or facing of -1
// stands for a value not given.
BandStep readBandStep(const json& e) {
    BandStep s;
    if (e.is_string()) {
        s.action = e.get<std::string>();
        return s;
    }
    s.action = readText(e, "do", "");
    s.blow = readText(e, "blow", "");
    s.n = readInt(e, "n", 0);
    s.zero = readText(e, "zero", "");
    s.orElse = readText(e, "else", "");
    s.minDistSq = readNumber(e, "minDistSq", -1.0f);
    s.facing = readNumber(e, "facing", -1.0f);
    s.ready = readBool(e, "ready", false);
    s.armed = readBool(e, "armed", false);
    s.unarmed = readBool(e, "unarmed", false);
    s.ignoreCooldown = readBool(e, "ignoreCooldown", false);
    return s;
}

}  // namespace

// The order matters at the end: startFromRule reads the spawn rules, the entrance's slow motion
// and voice, and the platform jump's clip index, so everything that fills those has to run first.
// It also needs the attacks to be loaded already, since the profiles are sized from them.
void Enemy::readBehaviour(const EnemySpawn& spawn) {
    const json& f = def().features;
    readAttackProfiles();
    const json& a = readChildObject(f, "ai");
    // Strategy codes are 1 for "gunner", 2 for "band" and 0 for any other text.
    strategy = def().ai.strategy == "gunner" ? 1 : def().ai.strategy == "band" ? 2 : 0;
    readAiExtras(a);
    readTopLevel(f, a);
    if (f.contains("directionAfterControl") && f["directionAfterControl"].is_array()) {
        directionAfterControl = true;
        for (const json& e : f["directionAfterControl"]) {
            const std::string name = e.get<std::string>();
            for (int s = 0; s < kEnemyStatusCount; ++s) {
                // One bit per status, so names matching statuses 1 and 3 give 2 + 8 = 10. A name
                // that matches no status sets no bit, while an element that is not a string makes
                // get throw.
                if (name == enemyStatusName(s)) directionAfterControlStatuses |= 1u << s;
            }
        }
    }
    readBands(a);
    readEntranceDetails(f);
    readSpawnRules(f);
    // Out-of-range spawn numbers are pulled to the nearest rule: -1 uses rule 0 and 7 uses rule 2.
    startFromRule(spawnRules[size_t(std::clamp(spawn.behaviour, 0, 2))]);
}

// Builds a list parallel to attacks, so the same index serves both; chooseAttack and
// attackProfile() depend on that. The assign also discards profiles from an earlier read.
void Enemy::readAttackProfiles() {
    attackProfiles.assign(attacks.size(), AttackProfile{});
    for (size_t i = 0; i < attacks.size(); ++i) {
        AttackProfile& p = attackProfiles[i];
        p.maxLifeFrac = readNumber(attacks[i].def->json, "maxLifeFrac", -1.0f);
        const BlowDef* b = attacks[i].blowDef;
        // An attack without a blow definition keeps its life fraction and otherwise the default
        // profile.
        if (!b) continue;
        if (b->json.is_object() && b->json.contains("airborne")) p.airborne = readAirborneProfile(b->json["airborne"]);
        // The blow's own airborne fields are a fallback, used only when the JSON block did not
        // yield a profile marked present.
        if (b->airborne && !p.airborne.present) {
            p.airborne.present = true;
            p.airborne.vy0 = b->vy0;
            p.airborne.groundEps = b->groundEps;
        }
        p.extendHitWindow = readNumber(b->json, "extendHitWindow", 0.0f);
        p.hitEnd = readNumber(b->json, "hitEnd", -1.0f);
        const json& q = readChildObject(b->json, "quake");
        // A missing or empty block leaves the quake off; one key is enough to enable it, with the
        // defaults below filling in the rest.
        if (!q.empty()) {
            p.quake.enabled = true;
            p.quake.key = readText(q, "key", "endHit");
            p.quake.power = readInt(q, "power", 8);
            p.quake.blowId = readInt(q, "blowId", 1);
            p.quake.toleranceSq = readNumber(q, "toleranceSq", 0.1f);
            p.quake.shake = readNumber(q, "shake", 0.5f);
            p.quake.excludeSelf = readBool(q, "excludeSelf", true);
        }
    }
}

void Enemy::readAiExtras(const json& a) {
    ai.noTargetBlows = readTextList(a, "noTargetBlows");
    ai.farAttackMinDistSq = readNumber(a, "farAttackMinDistSq", -1.0f);
    if (a.contains("walkWhenNotFacing")) {
        // Strict on purpose of the pair: at() throws when an element is missing and get when it is
        // not a boolean, instead of falling back to a default.
        for (size_t i = 0; i < 2; ++i) ai.walkWhenNotFacing[i] = a["walkWhenNotFacing"].at(i).get<bool>();
    }
    const json& leap = readChildObject(a, "leap");
    ai.leap.blow = readText(leap, "blow", "");
    ai.leap.behaviour = readInt(leap, "behaviour", 1);
    ai.leap.minFactor = readNumber(leap, "minFactor", 4.0f);
    ai.leap.maxFactor = readNumber(leap, "maxFactor", 9.0f);
    const json& streak = readChildObject(a, "streak");
    ai.streak.blow = readText(streak, "blow", "");
    ai.streak.max = readInt(streak, "max", 2);
    ai.streak.approachDistSq = readNumber(streak, "approachDistSq", -1.0f);
    const json& pause = readChildObject(a, "pause");
    // The "pause" block takes precedence over the plain pauseAfterAttack number, which is used
    // only when the block is empty.
    if (!pause.empty()) {
        ai.pause.mode = pauseMode(readText(pause, "mode", "afterAttack"));
        ai.pause.seconds = readNumber(pause, "seconds", 1.5f);
        // The default period is twice the pause just read, so seconds must be set first: 1.5 gives
        // a period of 3.
        ai.pause.period = readNumber(pause, "period", 2.0f * ai.pause.seconds);
    } else if (ai.pauseAfterAttack > 0.0f) {
        ai.pause.mode = 1;
        ai.pause.seconds = ai.pauseAfterAttack;
    }
    ai.fightReaim = readNumber(a, "fightReaim", -1.0f);
    ai.fightEndBlend = readBool(a, "fightEndBlend", true);
}

void Enemy::readTopLevel(const json& f, const json& a) {
    const json& air = readChildObject(f, "airAttack");
    airAttack.bothBehaviours = readBool(air, "bothBehaviours", false);
    airAttack.platformJump = readText(air, "outOfRange", "") == "platformJump";
    const json& lock = readChildObject(f, "facingLock");
    facingLock.jump = readBool(lock, "jump", false);
    facingLock.fightingAfter = readNumber(lock, "fightingAfter", -1.0f);
    walkAnimRate = readNumber(f, "walkAnimRate", 1.0f);
    hitBlend = readBool(f, "hitBlend", true);
    const json& idleBlock = readChildObject(f, "idle");
    idle.blendOut = readBool(idleBlock, "blendOut", true);
    hitEndBlend = readBool(f, "hitEndBlend", true);
    hitEndBlendSpeed = readNumber(f, "hitEndBlendSpeed", 1.5f);
    forcedRiseForward = readText(f, "forcedRise", "") == "riseforward";
    unhitWindow = readNumber(f, "unhitWindow", 0.0f);
    // The setting has two forms. A plain number is caught by the line above and passed on here as
    // the default; an object reads as absent there and supplies its "seconds" here.
    unhitWindow = readNumber(readChildObject(f, "unhitWindow"), "seconds", unhitWindow);
    if (f.contains("spineLeanAxis") && f["spineLeanAxis"].is_array()) spineLeanAxis = checkedVec3(f["spineLeanAxis"]);
    planes.wallProbeDrop = readNumber(readChildObject(f, "planes"), "wallProbeDrop", 0.7f);
    const json& armored = readChildObject(f, "armoredBlow");
    armoredBlow.noReaction = readText(armored, "mode", "") == "noReaction";
    armoredBlow.unholdable = readBool(armored, "unholdable", false);
    bossKit.resetSlowMoOnHit = readBool(readChildObject(f, "bossKit"), "resetSlowMoOnHit", false);
    const json& combo = readChildObject(f, "comboHit");
    comboHit.fromHitTime = readBool(combo, "fromHitTime", false);
    comboHit.toleranceSq = readNumber(combo, "toleranceSq", 0.0f);
    comboHit.hitsEnemies = readBool(combo, "hitsEnemies", false);
    if (combo.contains("airborne")) comboHit.airborne = readAirborneProfile(combo["airborne"]);
    const json& v = readChildObject(f, "voices");
    voices.heldHit = readInt(v, "heldHit", 1);
    voices.heldKnock = readInt(v, "heldKnock", 2);
    voices.thrownLand = readInt(v, "thrownLand", 2);
    voices.weaponTake = readInt(v, "weaponTake", -1);
    weapon.toleranceSq = readNumber(readChildObject(f, "weapon"), "toleranceSq", 0.0f);
    const json& grab = readChildObject(f, "weaponGrab");
    // Without this block weaponGrab keeps the values it already had, so the true default for
    // "keep" applies only when some other key is present.
    if (!grab.empty()) {
        readTypeList(grab, "types", weaponGrab.types, weaponGrab.anyType);
        weaponGrab.keep = readBool(grab, "keep", true);
    }
    const json& pj = readChildObject(f, "platformJump");
    if (!pj.empty()) {
        platformJump.enabled = true;
        platformJump.anim = readText(pj, "anim", "jump");
        // The clip index is the real gate for the jump: tryPlatformJump refuses a negative one
        // even when the block has enabled the move.
        clipIds.platformJump = clipOrdinal(platformJump.anim);
        platformJump.targetAbove = readNumber(pj, "targetAbove", 0.7f);
        platformJump.facing = readNumber(pj, "facing", -1.0f);
        platformJump.snapRotation = readBool(pj, "snapRotation", true);
        platformJump.voice = readInt(pj, "voice", -2);
        // The airborne keys sit directly in this block beside the jump's own, so the same object
        // is passed on. The hop below does likewise.
        platformJump.profile = readAirborneProfile(pj);
    }
    const json& h = readChildObject(f, "hop");
    if (!h.empty()) {
        hop.enabled = true;
        hop.anim = readText(h, "anim", "jump");
        // startHop looks at this index alone and does not consult hop.enabled.
        clipIds.hop = clipOrdinal(hop.anim);
        hop.speed = readNumber(h, "speed", 4.8f);
        hop.voice = readInt(h, "voice", 0);
        hop.profile = readAirborneProfile(h);
    }
    // The retreat has no enabled flag; startRetreat goes by the clip index, which is set only when
    // the block has content.
    const json& r = readChildObject(f, "retreat");
    if (!r.empty()) {
        retreat.anim = readText(r, "anim", "run");
        clipIds.retreat = clipOrdinal(retreat.anim);
    }
    const json& turn = readChildObject(f, "turnAttack");
    turnAttack.blow = readText(turn, "blow", "");
    turnAttack.voice = readInt(turn, "voice", -2);
    // The default depends on turnAttack.blow, so that has to be read first: with a blow named and
    // no "turnFirst" the result is 1, and with neither it is 0.
    const std::string first = readText(a, "turnFirst", turnAttack.blow.empty() ? "" : "exclusive");
    ai.turnFirst = first == "exclusive" ? 1 : first == "thenAi" ? 2 : 0;
    ai.faceTarget = readBool(a, "faceTarget", false);
    const json& rise = readChildObject(f, "riseAir");
    // Index 0 holds the profile for rising backward and index 1 the one for rising forward; an
    // absent key leaves its slot alone.
    if (rise.contains("riseback")) riseAir[0] = readAirborneProfile(rise["riseback"]);
    if (rise.contains("riseforward")) riseAir[1] = readAirborneProfile(rise["riseforward"]);
    idle.passKey = readText(idleBlock, "passKey", "");
    idle.preIncrement = readBool(idleBlock, "preIncrement", false);
    readGun(f);
}

// An empty or missing block returns before anything is touched, so the clip index and the flash
// light are set up only for enemies with a gun.
void Enemy::readGun(const json& f) {
    const json& g = readChildObject(f, "gun");
    if (g.empty()) return;
    gun.enabled = true;
    gun.anim = readText(g, "anim", "weaponblow");
    // startAttack prefers this clip to the attack's own for attacks of kind 2, as long as the
    // index is not negative.
    clipIds.weaponBlow = clipOrdinal(gun.anim);
    gun.bulletType = readInt(g, "bulletType", 1);
    gun.burst = readText(g, "fire", "single") == "burst";
    gun.interval = readNumber(g, "interval", 0.14f);
    // The default window follows the fire mode, so gun.burst must be known by now: a burst
    // defaults to "always" (0), a single shot to "afterHitTime" (2). Any unrecognised word also
    // ends up as 2.
    const std::string window = readText(g, "window", gun.burst ? "always" : "afterHitTime");
    gun.window = window == "always" ? 0 : window == "hitWindow" ? 1 : 2;
    gun.sustain = readNumber(g, "sustain", -1.0f);
    gun.cooldown = readNumber(g, "cooldown", 10.0f);
    // The presence of the object matters, even an empty one: it sets both values to the defaults
    // given here, while without it gun.loop is not written.
    if (g.contains("loop") && g["loop"].is_object()) {
        gun.loop.after = readNumber(g["loop"], "after", 0.22f);
        gun.loop.facing = readNumber(g["loop"], "facing", 0.3141f);
    }
    gun.requiresWeapon = readBool(g, "requiresWeapon", true);
    gun.muzzleAtWeapon = readText(g, "muzzle", "weapon") == "weapon";
    // Giving a direction clears defaultDir; a value that is not an array is passed over and both
    // fields stay as they were.
    if (g.contains("dir") && g["dir"].is_array()) {
        gun.dir = checkedVec3(g["dir"]);
        gun.defaultDir = false;
    }
    gun.reaim = readNumber(g, "reaim", 0.03f);
    gun.retreatBelowDistSq = readNumber(g, "retreatBelowDistSq", -1.0f);
    gun.light = readBool(g, "light", true);
    // The muzzle flash light: white, a point of range 2.
    light.type = 1;
    for (int i = 0; i < 4; ++i) {
        light.diffuse[i] = 1.0f;
        light.specular[i] = 1.0f;
        light.ambient[i] = 0.0f;
    }
    light.range = 2.0f;
    // With a constant term of 1 and the other two at 0, the attenuation divisor stays 1 at every
    // distance, so the light does not fade towards the edge of its range.
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.0f;
    light.attenuation2 = 0.0f;
}

// Bands and their steps are appended in the order written. The list is not cleared first, so a
// second read on the same enemy would add the bands again.
void Enemy::readBands(const json& a) {
    if (!a.contains("bands") || !a["bands"].is_array()) return;
    for (const json& e : a["bands"]) {
        // Unlike most of this reader, a band that is not an object is not treated as absent; it
        // goes through this check before any field is read.
        requireObject(e);
        Band band;
        band.minDistSq = readNumber(e, "minDistSq", -1.0f);
        band.maxDistSq = readNumber(e, "maxDistSq", -1.0f);
        band.behaviour = readInt(e, "behaviour", -1);
        if (e.contains("requires") && e["requires"].is_array()) {
            for (const json& word : e["requires"]) {
                const std::string w = word.get<std::string>();
                // The flags accumulate, so the words may come in any order or repeat. An unknown
                // word changes nothing, and a non-string element makes get throw.
                band.requiresReady |= w == "ready";
                band.requiresArmed |= w == "armed";
                band.notToWeapon |= w == "notToWeapon";
            }
        }
        if (e.contains("do") && e["do"].is_array()) {
            for (const json& step : e["do"]) band.steps.push_back(readBandStep(step));
        }
        ai.bands.push_back(std::move(band));
    }
}

// Fills in the details used by startFromRule at the start, by stepEntranceActions on the way and
// by endEntrance at the close.
void Enemy::readEntranceDetails(const json& f) {
    const json& e = readChildObject(f, "entrance");
    entrance.keepDirection = readBool(e, "keepDirection", false);
    entrance.keepSpawnDirection = readBool(e, "keepSpawnDirection", false);
    entrance.centreOnEntrancePose = readBool(e, "centreOnEntrancePose", false);
    entrance.holdable = readBool(e, "holdable", false);
    const std::string next = readText(e, "next", "");
    // Both flags come from one word, so at most one is true. endEntrance relies on this: the gun
    // start always follows the waiting branch, not the idle one.
    entrance.nextIdle = next == "idle";
    entrance.nextGunIfArmed = next == "gunIfArmed";
    entrance.yOffsetOnEnd = readNumber(e, "yOffsetOnEnd", 0.0f);
    entrance.slowMo = readNumber(e, "slowMo", 0.0f);
    // The default of 1e9 is a time no real clip reaches, so leaving out the key means the limit
    // never arrives during the entrance. collisionAfter uses the same device.
    entrance.invulnerableUntil = readNumber(e, "invulnerableUntil", 1e9f);
    entrance.collisionAfter = readNumber(e, "collisionAfter", 1e9f);
    // The negative default tells endEntrance to leave the gun clock alone; 0 is a real value and
    // resets it.
    entrance.cooldownOnEnd = readNumber(e, "cooldownOnEnd", -1.0f);
    entrance.voice = readInt(e, "voice", -2);
    const json& probe = readChildObject(e, "hitProbe");
    // The bone name defaults to "head" only when the block has content. stepEntranceActions takes
    // a non-empty bone name as the sign that a probe is wanted.
    if (!probe.empty()) {
        hitProbe.bone = readText(probe, "bone", "head");
        hitProbe.power = readInt(probe, "power", 10);
        hitProbe.toleranceSq = readNumber(probe, "toleranceSq", 0.8f);
        hitProbe.blowId = readInt(probe, "blowId", 0);
        hitProbe.hitsEnemies = readBool(probe, "hitsEnemies", true);
    }
    readTypeList(e, "pickupWeapon", entrance.pickupWeapon, entrance.pickupAnyWeapon);
    if (e.contains("shots") && e["shots"].is_array()) {
        for (const json& s : e["shots"]) {
            EntranceShot shot;
            shot.t = readNumber(s, "t", 0.0f);
            shot.bulletType = readInt(s, "bulletType", 1);
            shot.fromMuzzle = readText(s, "from", "muzzle") == "muzzle";
            // The type and key are tested before s["dir"] is touched because operator[] on a const
            // json object must not be given a missing key. The test result also decides whether
            // the shot uses its own direction.
            shot.defaultDir = !(s.is_object() && s.contains("dir") && s["dir"].is_array());
            if (!shot.defaultDir) shot.dir = checkedVec3(s["dir"]);
            shot.ifArmed = readBool(s, "ifArmed", false);
            entrance.shots.push_back(shot);
        }
    }
    if (e.contains("burst") && e["burst"].is_array()) {
        // Start and end of the firing window in clip time. Both elements are required: at() throws
        // if the array is shorter than two.
        for (size_t i = 0; i < 2; ++i) entrance.burst[i] = e["burst"].at(i).get<float>();
    }
}

// Sets the defaults first, then lets the "spawn" block replace single rules. Rule 0 idles; rules 1
// and 2 play the entrance when it is enabled and has a clip, and otherwise wait.
void Enemy::readSpawnRules(const json& f) {
    const bool entering = entrance.enabled && clipIds.entrance >= 0;
    for (size_t i = 0; i < 3; ++i) {
        spawnRules[i] = SpawnRule{};
        spawnRules[i].mode = i == 0 ? SpawnIdle : entering ? SpawnEntrance : SpawnWaiting;
    }
    for (const auto& [name, value] : readChildObject(f, "spawn").items()) {
        // Keys are numbers written as text: "5" is clamped to rule 2, and a key that does not
        // start with a number counts as 0. Two keys that land on the same rule overwrite each
        // other, the later one in iteration order winning.
        SpawnRule& rule = spawnRules[size_t(std::clamp(std::atoi(name.c_str()), 0, 2))];
        // An object without "mode" keeps the rule's default mode (it only changes the behaviour
        // or the flags); a string, or any other "mode" value, names the mode.
        const int keptMode = rule.mode;
        // Clears the whole rule, so keptMode has to be saved before this point.
        rule = SpawnRule{};
        rule.mode = value.is_string()                            ? spawnMode(value.get<std::string>())
                    : value.is_object() && !value.contains("mode") ? keptMode
                                                                   : spawnMode(readText(value, "mode", "waiting"));
        rule.blow = readText(value, "blow", "");
        rule.behaviour = readInt(value, "behaviour", -1);
        rule.wallsOff = readBool(value, "wallsOff", false);
        rule.propsOff = readBool(value, "propsOff", false);
        rule.immune = readBool(value, "immune", false);
    }
}

// Begins from Waiting, so a mode whose clip or blow cannot be found simply leaves the enemy
// waiting. The three flags at the end are applied whichever mode was reached.
void Enemy::startFromRule(const SpawnRule& rule) {
    status = Waiting;
    switch (rule.mode) {
    case SpawnIdle:
        startIdleStatus();
        break;
    case SpawnEntrance:
        if (clipIds.entrance >= 0) {
            status = Entering;
            // The slowed time lasts until endEntrance sets the scale back to 1; both use the same
            // test on slowMo.
            if (entrance.slowMo > 0.0f && world) world->timeScale = entrance.slowMo;
            if (entrance.voice >= 0) playVoice(entrance.voice);
        }
        break;
    case SpawnJump:
        if (clipIds.platformJump >= 0) {
            status = Jump;
            // The same kind as tryPlatformJump sets, but with no voice, blend or rotation snap,
            // since there is no earlier move to leave.
            jumpKind = 1;
            clipInfo(clipIds.platformJump).runTime = clipInfo(clipIds.platformJump).start;
        }
        break;
    case SpawnBlow:
        for (size_t i = 0; i < attacks.size(); ++i) {
            // The first attack with the rule's blow name decides. If that one has no clip the loop
            // still stops, and the enemy stays waiting.
            if (attacks[i].def->blow != rule.blow) continue;
            if (attacks[i].clip >= 0) {
                status = Fighting;
                // Set together with the status so that currentAttack() finds the blow being
                // played. This path skips startAttack, and with it the lead-in and the attack's
                // voice.
                attackIndex = int32_t(i);
                comboStep = 0;
                clipInfo(attacks[i].clip).runTime = clipInfo(attacks[i].clip).start;
            }
            break;
        }
        break;
    default:
        break;
    }
    wallsOff = rule.wallsOff;
    propsOff = rule.propsOff;
    immune = rule.immune;
}

}  // namespace vexa::gameplay
