// The ranged enemies and their range: gamedata/characters/gunner.json, a machine-gunner on the
// tall fighter body that aims with both arms, and bob.json, a thug that keeps its distance, leaps
// onto ledges and slams the ground; models/characters/gunner.glb, the tall body with the
// gunner's own hit spheres; and gamedata/stages/enemy_range.json, a floor with a platform a
// metre high and a machine gun lying by the gunner's spawn.
#include "pack.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace content {

namespace {

using nlohmann::json;

json readPackJson(const Pack& pack, const std::string& path) {
    std::ifstream in(pack.asset(path));
    if (!in)
        throw std::runtime_error("missing " + path);
    json value;
    in >> value;
    return value;
}

uint32_t readWord(const std::vector<uint8_t>& b, size_t at) {
    uint32_t w = 0;
    std::memcpy(&w, b.data() + at, 4);
    return w;
}

void putWord(std::vector<uint8_t>& b, uint32_t w) {
    const auto* p = reinterpret_cast<const uint8_t*>(&w);
    b.insert(b.end(), p, p + 4);
}

// A binary glTF with its JSON chunk changed: the binary chunk is carried over as it is.
std::vector<uint8_t> editGlb(const std::vector<uint8_t>& glb, const std::function<void(json&)>& edit) {
    if (glb.size() < 20 || readWord(glb, 0) != 0x46546c67u)
        throw std::runtime_error("not a binary glTF");
    const uint32_t jsonLength = readWord(glb, 12);
    json doc = json::parse(glb.begin() + 20, glb.begin() + 20 + jsonLength);
    edit(doc);
    std::string text = doc.dump();
    while (text.size() % 4 != 0)
        text.push_back(' ');
    const std::vector<uint8_t> rest(glb.begin() + 20 + jsonLength, glb.end());
    std::vector<uint8_t> out;
    putWord(out, 0x46546c67u);
    putWord(out, 2);
    putWord(out, uint32_t(12 + 8 + text.size() + rest.size()));
    putWord(out, uint32_t(text.size()));
    putWord(out, 0x4e4f534au);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

json sphere(const char* bone, double tolSq) {
    return {{"bone", bone}, {"tolSq", tolSq}};
}

// The gunner's second combo blow swings both arms: six spheres (the sixth beyond the five a blow
// carries) of two reaches, the hands near and the forearms wide.
void addGunnerHits(json& doc) {
    for (json& node : doc["nodes"]) {
        if (!node.contains("extras") || !node["extras"].contains("hits"))
            continue;
        json& hits = node["extras"]["hits"];
        hits["combo.1"] = {{"power", 4},
                           {"from", 0.25},
                           {"to", 0.5},
                           {"warp", "small"},
                           {"spheres",
                            {sphere("BIP01 R Hand", 0.1), sphere("BIP01 L Hand", 0.1), sphere("BIP01 R Forearm", 0.2),
                             sphere("BIP01 L Forearm", 0.2), sphere("BIP01 Head", 0.1), sphere("BIP01 Pelvis", 0.2)}}};
        return;
    }
    throw std::runtime_error("the fighter model has no hits");
}

// A machine-gunner: it takes the machine gun it finds, fires bursts at range and cools down,
// strikes or shoots at random up close and, its gun ready, hops back from a hero that closes in.
json gunnerDescription(json d) {
    d["id"] = "gunner";
    d["displayName"] = "Gunner";
    d["model"] = "gunner";
    d["skins"] = {{"mode", "fixed"}, {"files", {"gunner_skin.png"}}};
    d["points"] = 300;
    d["ai"]["strategy"] = "gunner";
    d["held"] = {{"escapeTime", 2}, {"holdable", true}};  // breaks free of a hold after 2 s
    d["anims"]["weaponblow"] = {{"start", 0}, {"end", 0.9}, {"hitTime", 0.3}, {"endHit", 0.55}};
    json& f = d["features"];
    // Its shots fly along its facing: held at the hip, the gun's barrel points across the body.
    f["gun"] = {{"fire", "burst"}, {"interval", 0.14}, {"window", "hitWindow"},     {"bulletType", 1},
                {"sustain", 1.2},  {"cooldown", 4.0},  {"loop", {{"after", 0.45}}}, {"retreatBelowDistSq", 1.0},
                {"dir", {0, 0, 1}}};
    f["weaponGrab"] = {{"types", {6}}, {"keep", false}};
    // It walks in (behaviour 0) picking up the machine gun laid at its spawn, kicks whoever
    // stands in its way, fires a shot and a short burst on the way and opens fire at the end; a
    // gunner of behaviour 2 leaps in with its platform jump.
    f["spawn"] = {{"0", "entrance"}, {"1", "waiting"}, {"2", "jump"}};
    f["entrance"] = {{"keepDirection", true},
                     {"next", "gunIfArmed"},
                     {"pickupWeapon", json::array({6})},
                     {"invulnerableUntil", 0.7},
                     {"collisionAfter", 0.3},
                     {"hitProbe", {{"bone", "rFoot"}, {"power", 4}, {"toleranceSq", 0.3}, {"blowId", 11}, {"hitsEnemies", false}}},
                     {"shots", json::array({{{"t", 0.9}, {"bulletType", 1}, {"ifArmed", true}, {"dir", {0, 0, 1}}}})},
                     {"burst", {1.1, 1.35}}};
    f["platformJump"] = {{"anim", "jump"}, {"targetAbove", 0.7}, {"vy0", 3.0}, {"freezeKey", "endHit"}, {"fallKey", "hitTime"}};
    f["hop"] = {{"anim", "jump"}, {"speed", 3.0}, {"voice", -2}};
    f["retreat"] = {{"anim", "run"}};
    f["ai"]["bands"] = {
        {{"maxDistSq", 1.5}, {"do", {{{"do", "rand"}, {"n", 3}, {"zero", "gun"}, {"else", "jab"}}}}},
        // It hops back to make room for a burst: with its gun cooling down it stands and fights,
        // so a hero closing in is not led away hop after hop.
        {{"maxDistSq", 3.0}, {"requires", {"armed", "ready"}}, {"do", {"hop"}}},
        {{"requires", {"ready", "armed"}}, {"do", {{{"do", "gun"}, {"facing", 0.6}}, "walk"}}},
        {{"minDistSq", 16.0}, {"do", {"walk"}}},
    };
    return d;
}

// Bob keeps out of the middle range: it strikes up close or from afar, leaps onto a ledge after
// a hero standing higher and brings its jump down on the ground with a quake.
json bobDescription(json d) {
    d["id"] = "bob";
    d["displayName"] = "Bob";
    d["model"] = "thug";
    d["skins"] = {{"mode", "fixed"}, {"files", {"bob_skin.png"}}};
    d["ai"]["strategy"] = "band";
    // It answers a combo with a two-handed counter.
    d["features"]["counterReact"] = {{"comboWindow", 1.5}, {"comboMin", 0.8}, {"sources", {"rHand", "lHand"}},
                                     {"power", 12}, {"anim", "punch3"}};
    d["blows"]["slam"] = {
        {"anim", "jump"},
        {"sources", {{{"bone", "rFoot"}, {"offset", {0, 0, 0}}}}},
        {"toleranceSq", 0.3},
        {"power", 6},
        {"blowId", 7},
        {"airborne",
         {{"vy0", 2.2}, {"freezeKey", "endHit"}, {"fallKey", "hitTime"}, {"landingDust", {"lFoot", "rFoot"}}}},
        {"quake", {{"key", "endHit"}, {"power", 8}, {"shake", 0.5}}}};
    d["ai"]["attacks"].push_back({{"blow", "slam"}, {"weight", 1.0}, {"minDistSq", 3.0}, {"maxDistSq", 9.0}});
    json& f = d["features"];
    f["ai"]["farAttackMinDistSq"] = 3.0;
    f["ai"]["pause"] = {{"mode", "afterAttack"}, {"seconds", 1.0}};
    f["platformJump"] = {{"anim", "jump"},        {"targetAbove", 0.7},   {"vy0", 3.0},
                         {"freezeKey", "endHit"}, {"fallKey", "hitTime"}, {"voice", 0}};
    return d;
}

json quad(double x0, double z0, double x1, double z1) {
    return json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
}

json wall(double ax, double az, double bx, double bz) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {-1.0, 4.0}}};
}

json range() {
    json room = {{"start", {0.0, 0.0, 0.0}},
                 {"end", {10.0, 0.0, 0.0}},
                 {"lengthSq", 100.0},
                 {"view", {{"minX", -6.0}, {"maxX", 12.0}, {"minZ", -5.0}, {"maxZ", 5.0}, {"minY", 1.0}}},
                 {"camDist", {5.0, 8.0}},
                 {"vplanes", {wall(-6.0, -5.0, 12.0, -5.0), wall(-6.0, 5.0, 12.0, 5.0), wall(-6.0, -5.0, -6.0, 5.0)}},
                 {"hplanes", {{{"quad", quad(-6.0, -5.0, 12.0, 5.0)}, {"y", 0.0}, {"id", 0}}}},
                 {"props", {0}},
                 {"enemies",
                  {{{"type", 0}, {"pos", {6.0, 0.0, -2.0}}, {"dir", 1.571}, {"life", 60}},
                   {{"type", 1}, {"pos", {6.0, 0.0, 2.0}}, {"dir", 1.571}, {"life", 60}}}},
                 {"exit", {{"never", true}}}};
    // The platform: a block a metre high whose top the heroes stand on.
    json platform = {{"id", 0},
                     {"mesh", "big_crate"},
                     {"pos", {1.0, 0.0, 0.0}},
                     {"half", {0.8, 0.8}},
                     {"height", 1.0},
                     {"tops", {{{"quad", quad(0.2, -0.8, 1.8, 0.8)}, {"y", 1.0}}}}};
    return {{"id", "enemy_range"},
            {"enemies", {"gunner", "bob"}},
            {"camera", {{"keys", {{{"start", {0.0, 3.0, 8.0}}, {"end", {10.0, 3.0, 8.0}}}}}}},
            {"props", {platform}},
            {"weapons", {{{"type", 6}, {"id", 0}, {"pos", {6.0, 0.0, -2.0}}}}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 1.0}, {"y", 1.0}, {"z", 0.0}}}}},
            {"checkpoints", {room}}};
}

}  // namespace

void writeGunners(const Pack& pack) {
    const json thug = readPackJson(pack, "gamedata/characters/thug.json");
    writeJson(pack.asset("gamedata/characters/gunner.json"), gunnerDescription(thug));
    writeJson(pack.asset("gamedata/characters/bob.json"), bobDescription(thug));
    std::ifstream in(pack.asset("models/characters/cj100.glb"), std::ios::binary);
    const std::vector<uint8_t> tall{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<uint8_t> gunner = editGlb(tall, [](json& doc) {
        addGunnerHits(doc);
        doc["materials"][0]["extras"]["textures"] = {"gunner_skin.png"};  // the gunner's own fatigues
    });
    writeBytes(pack.asset("models/characters/gunner.glb"), gunner.data(), gunner.size());
    writeJson(pack.asset("gamedata/stages/enemy_range.json"), range());
}

}  // namespace content
