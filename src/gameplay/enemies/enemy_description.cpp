// The description keys the enemy constructor reads from "features", in their reading order.
// Typed keys raise the JSON library's type errors; tolerant numbers fall back.
#include "gameplay/enemies/behaviour_json.h"
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "core/timing/env_number.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// Fills the enemy's settings from the "features" object of its definition. readDescription runs
// the readers in a fixed order, and a block or key that is absent leaves either a default from the
// call or the value the member already had. Clip names become ordinals through clipOrdinal as they
// are read, so later code works with numbers. The attacks are built before the blocks that look up
// a blow by its name.
int idleMode(const std::string& word) {
    if (word == "loop") return 1;
    if (word == "joke") return 2;
    if (word == "dormant") return 3;
    if (word == "sleep") return 4;
    return 0;
}

// A JSON value as a list: an array element by element, a single value as one element.
template <typename T>
std::vector<T> listOf(const json& value, T (*convert)(const json&)) {
    std::vector<T> list;
    // A bare value and a one-element array give the same result: 3 and [3] both become a list of
    // one 3. An empty array gives an empty list, which readIdle has to handle.
    if (value.is_array()) {
        for (const json& e : value) list.push_back(convert(e));
    } else {
        list.push_back(convert(value));
    }
    return list;
}

// Passed to listOf for names; a JSON value that is not a string raises a type error here instead
// of being converted.
std::string textOf(const json& value) { return value.get<std::string>(); }

}  // namespace

void Enemy::readDescription() {
    const json& f = def().features;
    readGuardAndHead(f);
    readIdle(f);
    readAi(f);
    // Stays ahead of readAttackBlocks, whose blocks turn blow names into indices with
    // meleeAttackIndex.
    buildAttacks();
    readAttackBlocks(f);
    readWeaponAndCounters(f);
    if (f.contains("entrance")) {
        const json& e = f["entrance"];
        // The block's presence is the switch: an empty object enables the entrance with a
        // direction of 3.1416, half a turn in radians, and the clip named "entering".
        entrance.enabled = true;
        entrance.endDirection = readNumber(e, "endDirection", 3.1416f);
        clipIds.entrance = clipOrdinal(e.value("anim", std::string("entering")));
    }
    // value() demands a JSON object and raises a type error on other kinds, whereas contains()
    // merely answers false.
    halfLifeCautious = f.value("halfLifeCautious", false);
    if (f.contains("bossKit")) {
        bossKit.killSlowMo = readNumber(f["bossKit"], "killSlowMo", 0.25f);
    }
}

void Enemy::readGuardAndHead(const json& f) {
    if (f.contains("guardTurn") && f["guardTurn"].is_object()) {
        const json& g = f["guardTurn"];
        // The current members are passed as defaults, so a key left out keeps what the member held
        // before.
        guardTurn.deadZone = readDegrees(g, "deadZone", guardTurn.deadZone);
        guardTurn.speed = readNumber(g, "speed", guardTurn.speed);
        guardTurn.stepRate = readNumber(g, "stepRate", guardTurn.stepRate);
        headTurn.limit = readDegrees(g, "headLimit", headTurn.limit);
    }
    // The cap holds even without a guardTurn block and keeps the dead zone inside the facing
    // tolerance: with a tolerance of 0.5, a dead zone of 0.6 is cut to 0.4.
    guardTurn.deadZone = std::min(guardTurn.deadZone, 0.8f * def().ai.facingTolerance);
    // A negative bone index would turn into a huge size_t below, so an enemy without a head bone
    // or model stops here with the limit read so far.
    if (headBone < 0 || !assets->model) return;
    // With exceptions switched off, malformed text yields a discarded value. That is not an
    // object, so the next test leaves the head settings alone.
    const json extras = json::parse(model().nodes[size_t(headBone)].extras, nullptr, false);
    if (!extras.is_object() || !extras.contains("headTurn") || !extras["headTurn"].is_object()) return;
    const json& h = extras["headTurn"];
    // The head node's own limit wins over headLimit from guardTurn, and it is taken as written,
    // without readDegrees.
    headTurn.limit = h.value("limit", headTurn.limit);
    // Unlike the limit, a missing share becomes 0 instead of keeping the member; 1.4 is cut to 1.
    headTurn.neckShare = std::clamp(h.value("neckShare", 0.0f), 0.0f, 1.0f);
}

void Enemy::readIdle(const json& f) {
    std::vector<std::string> names = {"wait1", "wait2"};
    if (f.contains("idle")) {
        const json& i = f["idle"];
        // The default "dance" matches none of idleMode's words and so gives mode 0, as any unknown
        // word does.
        idle.mode = idleMode(i.value("mode", std::string("dance")));
        idle.loops = int32_t(readNumber(i, "loops", 7.0f));
        idle.countsAsActive = i.value("countsAsActive", false);
        if (i.contains("anims")) names = listOf<std::string>(i["anims"], textOf);
    }
    // Two names fill the two slots and further ones are ignored. One name fills both, and an empty
    // list gives -1 in both.
    clipIds.idle[0] = names.empty() ? -1 : clipOrdinal(names[0]);
    clipIds.idle[1] = names.empty() ? -1 : clipOrdinal(names.size() > 1 ? names[1] : names[0]);
    // Slot 0 must be settled first because slot 1 falls back to it. If both are -1 and the guard
    // clip is 4, both become 4; the guard ordinal therefore has to be known before this reader
    // runs.
    if (clipIds.idle[0] < 0) clipIds.idle[0] = clipIds.guard;
    if (clipIds.idle[1] < 0) clipIds.idle[1] = clipIds.idle[0];
}

void Enemy::readAi(const json& f) {
    // Stands in for a missing block, so the keys below need only one path to reach their defaults.
    static const json empty = json::object();
    const json& a = f.contains("ai") ? f["ai"] : empty;
    const std::string approach = a.value("approach", std::string());
    // A missing or misspelt word ends as 0, without an error.
    ai.approach = approach == "always" ? 1 : approach == "near" ? 2 : 0;
    ai.approachLife = readNumber(a, "approachLife", 1.0f);
    ai.nearFactor = readNumber(a, "nearFactor", 5.0f);
    if (a.contains("attackMargin")) {
        // The array needs at least two elements, since at() throws past the end; extra ones are
        // ignored. A wrongly typed number raises an error here, unlike the readNumber keys.
        for (size_t i = 0; i < 2; ++i) ai.attackMargin[i] = a["attackMargin"].at(i).get<float>();
    }
    if (a.contains("attackFacing")) {
        // These must be true or false in the JSON; 0 or 1 raises a type error.
        for (size_t i = 0; i < 2; ++i) ai.attackFacing[i] = a["attackFacing"].at(i).get<bool>();
    }
    ai.selectFirst = a.value("select", std::string("random")) == "first";
    ai.pauseAfterAttack = readNumber(a, "pauseAfterAttack", 0.0f);
    ai.blendRate = readNumber(a, "blendRate", 6.0f);
    if (f.contains("voices")) {
        const json& v = f["voices"];
        voices.hurt = v.value("hurt", voices.hurt);
        voices.hurtHeavy = v.value("hurtHeavy", voices.hurtHeavy);
        voices.death = v.value("death", voices.death);
        voices.combo = v.value("combo", voices.combo);
        voices.react = v.value("react", voices.react);
        voices.take = v.value("take", voices.take);
    }
}

void Enemy::readAttackBlocks(const json& f) {
    if (f.contains("run")) {
        const json& r = f["run"];
        run.distanceSq = readNumber(r, "distanceSq", 4.0f);
        clipIds.run = clipOrdinal(r.value("anim", std::string("run")));
    }
    if (f.contains("airAttack")) {
        const json& b = f["airAttack"];
        airAttack.blow = meleeAttackIndex(b.value("blow", std::string()));
        airAttack.targetAbove = readNumber(b, "targetAbove", 0.5f);
        airAttack.maxDistSq = readNumber(b, "maxDistSq", 3.0f);
    }
    if (f.contains("charge")) {
        const json& b = f["charge"];
        charge.blow = meleeAttackIndex(b.value("blow", std::string()));
        charge.facing = readNumber(b, "facing", 0.294f);
    }
    if (f.contains("armoredBlow")) {
        const json& b = f["armoredBlow"];
        armoredBlow.blow = meleeAttackIndex(b.value("blow", std::string()));
        // The cast drops the fraction, so 8.9 becomes 8; the other whole-number settings read
        // through readNumber behave the same way.
        armoredBlow.minPower = int32_t(readNumber(b, "minPower", 8.0f));
    }
}

void Enemy::readWeaponAndCounters(const json& f) {
    if (f.contains("counterThrow")) {
        const json& c = f["counterThrow"];
        counterThrow.enabled = true;
        counterThrow.delayFactor = readNumber(c, "delayFactor", 0.2f);
        counterThrow.power = int32_t(readNumber(c, "power", 14.0f));
        clipIds.taking = clipOrdinal(c.value("anim", std::string("hold")));
    }
    if (f.contains("defense")) {
        const json& d = f["defense"];
        defense.enabled = true;
        defense.maxPower = int32_t(readNumber(d, "maxPower", 4.0f));
        defense.earlyBlowTime = readNumber(d, "earlyBlowTime", 0.2f);
        clipIds.defense = clipOrdinal(d.value("anim", std::string("defense")));
    }
    if (f.contains("weapon")) {
        const json& w = f["weapon"];
        // Accepts one number or an array of them. Without the key the list stays as it was.
        if (w.contains("types")) weapon.types = listOf<int32_t>(w["types"], typeNumber);
        weapon.seekDistance = readNumber(w, "seekDistance", 5.0f);
        weapon.power = int32_t(readNumber(w, "power", 10.0f));
        weapon.blood = w.value("blood", true);
        weapon.requireTakeResult = w.value("requireTakeResult", false);
        clipIds.takingWeapon = clipOrdinal(w.value("takeAnim", std::string("takingweapon")));
        clipIds.weaponBlow = clipOrdinal(w.value("blowAnim", std::string("weaponblow1")));
    }
    if (f.contains("counterReact")) {
        const json& c = f["counterReact"];
        counterReact.enabled = true;
        counterReact.comboWindow = readNumber(c, "comboWindow", 1.5f);
        counterReact.comboMin = readNumber(c, "comboMin", 0.8f);
        counterReact.toleranceSq = readNumber(c, "toleranceSq", 0.5f);
        counterReact.power = int32_t(readNumber(c, "power", 15.0f));
        counterReact.blowId = int32_t(readNumber(c, "blowId", 5.0f));
        if (c.contains("sources")) counterReact.sources = listOf<std::string>(c["sources"], textOf);
        // The name is kept as text beside its ordinal, so both must change together.
        counterReact.anim = c.value("anim", std::string("superblow"));
        clipIds.reacting = clipOrdinal(counterReact.anim);
        // For this one id, comboMin can be overridden after the data is read. The context's value
        // is handed to envNumber as the fallback for the environment variable, and a result of
        // zero or less keeps the data's number. A result of 0.6 replaces the default 0.8.
        if (def().id == "bob") {
            const float run = world && world->context ? world->context->gameplayChanges.bobCounterMin : 0.0f;
            const float value = float(envNumber("VEXA_BOB_COUNTER_MIN", run));
            if (value > 0.0f) {
                // Logged before the assignment, while comboMin still holds the data's value for
                // comparison.
                logInfo("enemy bob: counters a combo {:.2f} s into it (the data's {:.2f})", value, counterReact.comboMin);
                counterReact.comboMin = value;
            }
        }
    }
}

}  // namespace vexa::gameplay
