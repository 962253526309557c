// readCharacterDef: every key of a character description, in reading order, under the lookup
// rules of the format (lenient groups, numbers, strings and colours; strict flags and lists).
#include "gameplay/characters/character_def.h"

#include "core/base/number_text.h"
#include "gameplay/stage/stage_json.h"

#include <cmath>
#include <limits>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// The member when it exists and is an object; otherwise one shared empty object, so a missing
// or malformed group gives the defaults of all its keys.
const json& childObject(const json& object, const char* key) {
    // Static, so the returned reference outlives the call; callers hold it while they read a whole
    // group.
    static const json empty = json::object();
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_object()) {
            return *found;
        }
    }
    return empty;
}

// The member, or null when object is not an object or has no such key.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    // The pointer leads into the caller's JSON tree and holds as long as that tree is not changed.
    return found == object.end() ? nullptr : &*found;
}

// A boolean or a numeric string is not a number here and gives the fallback. Numbers pass through
// double, so a large value saturates instead of wrapping.
int32_t lenientInt(const json& object, const char* key, int32_t fallback) {
    const json* v = member(object, key);
    return v && v->is_number() ? saturatingInt32(v->get<double>()) : fallback;
}

std::string lenientString(const json& object, const char* key, const std::string& fallback) {
    const json* v = member(object, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

// A missing flag takes the fallback; anything but a boolean is the library's type error.
bool strictBool(const json& object, const char* key, bool fallback) {
    const json* v = member(object, key);
    // An explicit null is present and not a boolean, so it throws rather than giving the fallback.
    return v ? v->get<bool>() : fallback;
}

// Strings are read as hexadecimal, while JSON numbers are taken by value and cut to their low 32
// bits. A boolean, null, array or object gives the fallback.
uint32_t colorOr(const json& object, const char* key, uint32_t fallback) {
    const json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (v->is_string()) {
        return stoul32(v->get_ref<const std::string&>(), 16);
    }
    if (v->is_number_unsigned()) {
        return uint32_t(v->get<uint64_t>());
    }
    if (v->is_number_integer()) {
        // Negative integers wrap, so -1 becomes 0xFFFFFFFF.
        return uint32_t(v->get<int64_t>());
    }
    if (v->is_number_float()) {
        // Through a 64-bit integer, saturated so that no value casts out of range.
        const double d = v->get<double>();
        if (std::isnan(d)) {
            return 0;
        }
        // The largest double below 2^63; from there on the cast to int64_t could overflow. 1e30
        // therefore saturates to the largest integer and gives 0xFFFFFFFF, while -1e30 gives 0.
        const double limit = 9.2233720368547748e18;
        const int64_t whole = d >= limit ? std::numeric_limits<int64_t>::max()
                              : d <= -limit ? std::numeric_limits<int64_t>::min()
                                            : int64_t(d);
        return uint32_t(whole);
    }
    return fallback;
}

// The library's own error for a value that had to be an array.
[[noreturn]] void notAnArray(const json& v) {
    throw json::type_error::create(305, std::string("cannot use operator[] with a numeric argument with ") +
                                            v.type_name(), &v);
}

[[noreturn]] void notAnObject(const json& v) {
    throw json::type_error::create(302, std::string("type must be object, but is ") + v.type_name(), &v);
}

// Element i of an array as a float; an element that is not a number is a type error.
float strictNumber(const json& element) {
    if (!element.is_number()) {
        throw json::type_error::create(302, std::string("type must be number, but is ") + element.type_name(),
                                       &element);
    }
    return element.get<float>();
}

// Up to count numbers of an array into out; a short array leaves the rest at their defaults.
void readStrictNumbers(const json& array, float* out, size_t count) {
    if (!array.is_array()) {
        notAnArray(array);
    }
    // Elements past count are not looked at, so a wrong type there goes unnoticed. An error at a
    // later element leaves the earlier slots already written.
    for (size_t i = 0; i < count && i < array.size(); ++i) {
        out[i] = strictNumber(array[i]);
    }
}

// A "fall" list: missing or null keeps the defaults; the elements that are numbers fill their
// slots, others keep theirs.
void fallFloats(const json& object, const char* key, float* out, size_t count) {
    const json* v = member(object, key);
    if (!v || v->is_null()) {
        return;
    }
    if (!v->is_array()) {
        notAnArray(*v);
    }
    for (size_t i = 0; i < count && i < v->size(); ++i) {
        // A list such as [null, 3] keeps the first default and sets the second slot to 3.
        if ((*v)[i].is_number()) {
            out[i] = (*v)[i].get<float>();
        }
    }
}

// A list of strings; one string stands for a list of itself.
std::vector<std::string> stringList(const json& object, const char* key) {
    std::vector<std::string> out;
    const json* v = member(object, key);
    if (!v) {
        return out;
    }
    if (v->is_string()) {
        out.push_back(v->get<std::string>());
        return out;
    }
    // The library walks null as empty and a number or boolean as a single element, so null gives
    // an empty list while a bare number reaches get and throws.
    for (const json& element : *v) {
        out.push_back(element.get<std::string>());
    }
    return out;
}

// The elements of a member as a list walk (a missing member walks nothing).
const json& listOf(const json& object, const char* key) {
    // A default json is null, and walking null visits nothing. A scalar member, by contrast, is
    // walked once as itself, and an object by its values.
    static const json none;
    const json* v = member(object, key);
    return v ? *v : none;
}

// The mode keeps the default of the struct when it is missing, while the two lists become empty.
void readSkins(const json& root, CharacterDef& d) {
    const json& skins = childObject(root, "skins");
    d.skins.mode = lenientString(skins, "mode", d.skins.mode);
    d.skins.files = stringList(skins, "files");
    d.skins.textureFlags = stringList(skins, "textureFlags");
}

void readBlood(const json& root, CharacterDef::Blood& b) {
    const json& blood = childObject(root, "blood");
    b.emitter = lenientString(blood, "emitter", b.emitter);
    b.radius = numberOr(blood, "radius", b.radius);
    b.theta = numberOr(blood, "theta", b.theta);
    b.rate = numberOr(blood, "rate", b.rate);
    b.particleLife = numberOr(blood, "particleLife", b.particleLife);
    b.sparkLife = numberOr(blood, "sparkLife", b.sparkLife);
    b.baseColor = colorOr(blood, "baseColor", b.baseColor);
    b.fadeColor = colorOr(blood, "fadeColor", b.fadeColor);
    b.planeOffset = numberOr(blood, "planeOffset", b.planeOffset);
}

// These fallbacks are literal zeros, so a description without the group has no speed at all,
// unlike the blood group, which falls back to the struct's own values.
void readSpeeds(const json& root, CharacterDef::Speeds& s) {
    const json& speeds = childObject(root, "speeds");
    s.walk = numberOr(speeds, "walk", 0.0f);
    s.run = numberOr(speeds, "run", 0.0f);
    s.rotation = numberOr(speeds, "rotation", 0.0f);
    s.moveHit = numberOr(speeds, "moveHit", 0.0f);
    s.backShift = numberOr(speeds, "backShift", 0.0f);
}

void readFall(const json& root, CharacterDef::Fall& f) {
    const json& fall = childObject(root, "fall");
    fallFloats(fall, "isHit", f.isHit, 2);
    fallFloats(fall, "isHitH", f.isHitH, 2);
    fallFloats(fall, "taked", f.taked, 2);
    // This list has three slots where the other three have two; the counts must match the array
    // sizes in the struct, since fallFloats writes through a bare pointer.
    fallFloats(fall, "takedH", f.takedH, 3);
}

void readAnims(const json& root, std::map<std::string, AnimDef>& anims) {
    // The loop refers to the group without copying it. That holds because childObject returns a
    // part of root or its static empty object, not a temporary.
    for (const auto& [name, entry] : childObject(root, "anims").items()) {
        AnimDef a;
        // An entry that is not an object still makes a clip: its motion is its own name and its
        // times are zero.
        a.motion = lenientString(entry, "motion", name);
        a.start = numberOr(entry, "start", 0.0f);
        a.end = numberOr(entry, "end", 0.0f);
        a.hitTime = numberOr(entry, "hitTime", 0.0f);
        a.endHit = numberOr(entry, "endHit", 0.0f);
        // The map sorts by name, and clipOrdinal counts positions in it, so adding or renaming a
        // clip shifts the numbers of those sorted after it.
        anims[name] = a;
    }
}

BlowSource readBlowSource(const json& element) {
    BlowSource s;
    s.bone = lenientString(element, "bone", "");
    // An offset that is present must be an array, so null throws here. A short one is filled with
    // zeros: [0.1] gives (0.1, 0, 0).
    if (const json* offset = member(element, "offset")) {
        float xyz[3] = {0, 0, 0};
        readStrictNumbers(*offset, xyz, 3);
        s.offset = Vec3{xyz[0], xyz[1], xyz[2]};
    }
    return s;
}

BlowDef readBlow(const std::string& name, const json& entry) {
    if (!entry.is_object()) {
        notAnObject(entry);
    }
    BlowDef b;
    b.anim = lenientString(entry, "anim", name);
    for (const json& element : listOf(entry, "sources")) {
        b.sources.push_back(readBlowSource(element));
    }
    b.toleranceSq = numberOr(entry, "toleranceSq", 0.0f);
    b.power = lenientInt(entry, "power", 0);
    b.blood = strictBool(entry, "blood", false);
    b.hitsEnemies = strictBool(entry, "hitsEnemies", false);
    b.blowId = lenientInt(entry, "blowId", -1);
    // Presence decides, not the content: an empty object makes the blow airborne with vy0 0 and
    // groundEps 0.15.
    if (const json* airborne = member(entry, "airborne")) {
        b.airborne = true;
        b.vy0 = numberOr(*airborne, "vy0", 0.0f);
        b.groundEps = numberOr(*airborne, "groundEps", 0.15f);
    }
    b.pelvisCollision = strictBool(entry, "pelvisCollision", false);
    // A full copy of the entry, so keys without a field of their own can still be looked up later.
    b.json = entry;
    return b;
}

void readConstants(const json& root, std::map<std::string, float, std::less<>>& constants) {
    for (const auto& [name, value] : childObject(root, "constants").items()) {
        // Other types are left out instead of being stored as 0, so looking up such a name finds
        // nothing.
        if (value.is_number()) {
            constants[name] = value.get<float>();
        }
    }
}

// The element must be an object, but its keys may be missing. The name in blow is not checked
// against the blows table here.
AttackDef readAttack(const json& element) {
    if (!element.is_object()) {
        notAnObject(element);
    }
    AttackDef a;
    a.blow = lenientString(element, "blow", "");
    a.weight = numberOr(element, "weight", 1.0f);
    // Squared distances cannot be negative, so -1 can be told apart from a real bound, including a
    // bound of 0.
    a.minDistSq = numberOr(element, "minDistSq", -1.0f);
    a.maxDistSq = numberOr(element, "maxDistSq", -1.0f);
    a.behaviour = lenientInt(element, "behaviour", -1);
    a.requiresWeapon = strictBool(element, "requiresWeapon", false);
    a.leadIn = lenientString(element, "leadIn", "");
    a.leadInMaxDistSq = numberOr(element, "leadInMaxDistSq", -1.0f);
    a.voice = lenientInt(element, "voice", 0);
    a.json = element;
    return a;
}

void readAi(const json& root, CharacterDef::Ai& ai) {
    const json& o = childObject(root, "ai");
    ai.strategy = lenientString(o, "strategy", "melee");
    ai.thinkFactor = numberOr(o, "thinkFactor", ai.thinkFactor);
    ai.fightDistSq = numberOr(o, "fightDistSq", ai.fightDistSq);
    ai.facingTolerance = numberOr(o, "facingTolerance", ai.facingTolerance);
    // A missing ai group is an empty object, so this nested look-up also comes out empty and both
    // values keep their defaults.
    const json& changeDir = childObject(o, "changeDir");
    ai.changeDirTime = numberOr(changeDir, "time", ai.changeDirTime);
    ai.changeDirDistSq = numberOr(changeDir, "distSq", ai.changeDirDistSq);
    for (const json& element : listOf(o, "attacks")) {
        ai.attacks.push_back(readAttack(element));
    }
}

// Serves both the single combo and the list of combos. It does no type check of its own; the
// callers decide whether a wrong type is skipped or throws.
ComboDef readComboDef(const json& c) {
    ComboDef combo;
    combo.index = lenientInt(c, "index", 0);
    combo.button = lenientInt(c, "button", 0);
    // The endHitTime key wins when both are given; with only hitEnd at 0.7 the result is 0.7, and
    // with neither it is 0.
    combo.endHitTime = numberOr(c, "endHitTime", numberOr(c, "hitEnd", 0.0f));
    for (const json& element : listOf(c, "blows")) {
        // Blow elements are read leniently, so one that is not an object becomes a blow of zeros
        // and still takes its place in the order.
        ComboBlowDef b;
        b.power = lenientInt(element, "power", 0);
        b.limb = lenientInt(element, "limb", 0);
        b.start = numberOr(element, "start", 0.0f);
        b.end = numberOr(element, "end", 0.0f);
        b.hit = numberOr(element, "hit", 0.0f);
        combo.blows.push_back(b);
    }
    return combo;
}

// A face that is not an object is ignored, but a uv that is not an array of numbers throws. Two
// numbers replace the first two of the four defaults.
void readFace(const json& root, float* uv) {
    const json* face = member(root, "face");
    if (!face || !face->is_object()) {
        return;
    }
    if (const json* list = member(*face, "uv")) {
        readStrictNumbers(*list, uv, 4);
    }
}

}  // namespace

const std::string& CharacterDef::boneNode(const std::string& logical) const {
    // Static because the function returns a reference; an unmapped name must not hand out a dead
    // temporary or add an entry to the map.
    static const std::string none;
    const auto found = bones.find(logical);
    return found == bones.end() ? none : found->second;
}

// Fills a new description group by group. The first strict error in reading order leaves as an
// exception, and the half-filled object is freed with its pointer, so callers get a complete
// description or none.
std::shared_ptr<CharacterDef> readCharacterDef(const json& root) {
    if (!root.is_object()) {
        notAnObject(root);
    }
    auto d = std::make_shared<CharacterDef>();
    d->root = root;
    d->id = lenientString(root, "id", "");
    d->family = lenientString(root, "family", "");
    // Uses the id as fallback and so must come after the line that reads it.
    d->displayName = lenientString(root, "displayName", d->id);
    d->model = lenientString(root, "model", "");
    readSkins(root, *d);
    for (const auto& [logical, node] : childObject(root, "bones").items()) {
        d->bones[logical] = node.get<std::string>();
    }
    d->voices.files = stringList(childObject(root, "voices"), "files");
    readBlood(root, d->blood);
    d->translationY = numberOr(root, "translationY", d->translationY);
    d->gravity = numberOr(root, "gravity", d->gravity);
    readSpeeds(root, d->speeds);
    readFall(root, d->fall);
    readAnims(root, d->anims);

    const json& hurt = childObject(root, "hurt");
    d->hurt.radiusSq = numberOr(hurt, "radiusSq", d->hurt.radiusSq);
    // The value in the hurt group comes first, then the key of the same name at the root, then 0.
    d->hurt.unhitTime = numberOr(hurt, "unhitTime", numberOr(root, "unhitTime", 0.0f));
    const json& thrown = childObject(root, "thrown");
    d->thrown.power = lenientInt(thrown, "power", d->thrown.power);
    d->thrown.toleranceSq = numberOr(thrown, "toleranceSq", d->thrown.toleranceSq);
    d->points = lenientInt(root, "points", 0);
    d->fightingPelvisCollision = strictBool(root, "fightingPelvisCollision", false);
    d->deathHeadBlood = strictBool(root, "deathHeadBlood", true);

    for (const auto& [name, entry] : childObject(root, "blows").items()) {
        d->blows[name] = readBlow(name, entry);
    }
    readConstants(root, d->constants);
    // Becomes an empty object when the group is missing or malformed, so later key look-ups work
    // on an object in either case.
    d->features = childObject(root, "features");
    d->hooks = stringList(root, "hooks");
    readAi(root, d->ai);

    const json& held = childObject(root, "held");
    d->held.escapeTime = numberOr(held, "escapeTime", d->held.escapeTime);
    d->held.holdable = strictBool(held, "holdable", true);
    const json& lifeBar = childObject(root, "lifeBar");
    d->lifeBar.segments = lenientInt(lifeBar, "segments", d->lifeBar.segments);
    d->lifeBar.starsY = numberOr(lifeBar, "starsY", d->lifeBar.starsY);
    d->lifeBar.alpha = lenientInt(lifeBar, "alpha", d->lifeBar.alpha);

    // A combo of another type leaves the optional empty, which differs from a combo of zeros. The
    // combos list below is stricter and throws for an element that is not an object.
    if (const json* combo = member(root, "combo"); combo && combo->is_object()) {
        d->combo = readComboDef(*combo);
    }
    const json& traits = childObject(root, "traits");
    d->traits.power = lenientInt(traits, "power", 0);
    d->traits.speed = lenientInt(traits, "speed", 0);
    d->traits.technique = lenientInt(traits, "technique", 0);
    readFace(root, d->faceUv);

    // From here the fallback is often the field's own initial value, so the defaults are kept in
    // the struct and not repeated here.
    d->holdToleranceSq = numberOr(root, "holdToleranceSq", d->holdToleranceSq);
    d->shortComboDistance = numberOr(root, "shortComboDistance", d->shortComboDistance);
    d->superBlowLifeCost = lenientInt(root, "superBlowLifeCost", d->superBlowLifeCost);
    d->idleJokeLoops = lenientInt(root, "idleJokeLoops", d->idleJokeLoops);
    for (const json& element : listOf(root, "combos")) {
        if (!element.is_object()) {
            notAnObject(element);
        }
        d->combos.push_back(readComboDef(element));
    }
    d->hero = childObject(root, "hero");
    return d;
}

}  // namespace vexa::gameplay
