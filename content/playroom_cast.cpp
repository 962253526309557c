// The playroom's enemy characters that no stage needed yet: twenty fighters, each a variant of
// one of the pack's enemy kinds (the thug, the brute or the gunner) on that kind's model, with
// its own id, name, points and skin; one of them, nox, also fights in its own way.
#include "pack.h"

#include <cctype>
#include <fstream>
#include <string>

namespace content {

namespace {

using nlohmann::json;
using Rgb8 = std::array<uint8_t, 3>;

struct CastMember {
    const char* id;
    const char* kind;  // the description and model it is a variant of
    int points;
    std::array<Rgb8, 5> colours;  // skin, shirt, trousers, boots, hair
    void (*behaviour)(json&) = nullptr;  // changes to the kind's behaviour, or none
};

// A stick fighter: it fetches a lying stick, bat or golf club and, holding one, swings it before
// any other attack and from the weapon's reach, a step farther than its fists reach. It watches
// closely (a decision every 0.15 s at stupidity 3) and strikes from a raised stick, 0.1 s after
// the swing starts, so that a hero running in meets the blow before its own first punch lands.
void stickFighter(json& d) {
    json attacks = json::array({{{"blow", "weapon"}, {"requiresWeapon", true}, {"maxDistSq", 2.5}}});
    for (const json& a : d["ai"]["attacks"])
        if (a.value("blow", "") != "weapon") attacks.push_back(a);
    d["ai"]["attacks"] = attacks;
    d["ai"]["fightDistSq"] = 2.0;
    d["ai"]["thinkFactor"] = 0.05;
    d["anims"]["weaponblow1"] = {{"motion", "weaponswing"}, {"start", 0.2}, {"end", 0.9}, {"hitTime", 0.3}, {"endHit", 0.5}};
    d["features"]["ai"]["select"] = "first";
    d["features"]["weapon"]["toleranceSq"] = 0.5;
    // A stick stings rather than fells, and after a swing it steps off for a second; busy with
    // its stick it parries nothing: a hero it struck fights back.
    d["features"]["weapon"]["power"] = 6;
    d["features"]["ai"]["pauseAfterAttack"] = 1.0;
    d["features"].erase("defense");
}

const CastMember kCast[] = {
    {"brush", "thug", 150, {{{210, 160, 120}, {200, 60, 40}, {50, 50, 60}, {30, 30, 30}, {230, 200, 90}}}},
    {"brushj", "brute", 250, {{{210, 160, 120}, {240, 140, 30}, {60, 60, 70}, {30, 30, 30}, {230, 200, 90}}}},
    {"brushs", "gunner", 250, {{{210, 160, 120}, {60, 60, 60}, {30, 30, 40}, {20, 20, 20}, {230, 200, 90}}}},
    {"droc", "brute", 300, {{{120, 80, 55}, {90, 90, 95}, {40, 40, 45}, {25, 25, 25}, {20, 20, 20}}}},
    {"franco", "thug", 150, {{{200, 150, 110}, {240, 240, 235}, {30, 30, 90}, {70, 40, 20}, {40, 30, 20}}}},
    {"jason", "brute", 300, {{{225, 185, 150}, {140, 20, 20}, {25, 25, 25}, {10, 10, 10}, {90, 60, 30}}}},
    {"jim", "thug", 150, {{{230, 190, 160}, {80, 140, 200}, {120, 100, 70}, {60, 40, 20}, {150, 90, 40}}}},
    {"john", "thug", 150, {{{190, 140, 105}, {50, 120, 60}, {60, 55, 45}, {40, 30, 20}, {30, 25, 20}}}},
    {"ken", "brute", 300, {{{215, 170, 130}, {230, 230, 230}, {200, 30, 30}, {20, 20, 20}, {20, 20, 20}}}},
    {"neff", "gunner", 250, {{{170, 120, 90}, {110, 90, 60}, {70, 80, 60}, {50, 40, 30}, {60, 40, 20}}}},
    {"nox", "thug", 200, {{{140, 100, 75}, {30, 30, 35}, {30, 30, 35}, {15, 15, 15}, {10, 10, 10}}}, stickFighter},
    {"raster", "gunner", 250, {{{220, 180, 140}, {60, 200, 190}, {40, 40, 70}, {30, 30, 30}, {200, 40, 140}}}},
    {"rock", "brute", 300, {{{160, 115, 85}, {120, 80, 40}, {60, 50, 40}, {45, 30, 20}, {50, 35, 20}}}},
    {"ronny", "thug", 150, {{{235, 195, 165}, {250, 200, 40}, {40, 60, 120}, {240, 240, 240}, {200, 120, 40}}}},
    {"roxy", "thug", 200, {{{240, 200, 175}, {200, 40, 140}, {20, 20, 20}, {120, 20, 60}, {220, 60, 40}}}},
    {"scott", "thug", 150, {{{225, 180, 150}, {40, 90, 50}, {110, 110, 115}, {50, 35, 25}, {180, 70, 30}}}},
    {"sdroc", "brute", 350, {{{110, 75, 50}, {40, 40, 45}, {90, 20, 20}, {20, 20, 20}, {200, 200, 200}}}},
    {"tarrow", "gunner", 250, {{{200, 155, 115}, {150, 150, 60}, {50, 60, 40}, {40, 35, 25}, {70, 50, 30}}}},
    {"truz", "brute", 300, {{{185, 135, 100}, {70, 40, 100}, {30, 30, 30}, {60, 20, 20}, {30, 20, 10}}}},
    {"willy", "thug", 150, {{{215, 165, 125}, {230, 120, 120}, {70, 90, 110}, {80, 50, 30}, {120, 70, 30}}}},
};

json readBack(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

std::string capitalised(std::string name) {
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

}  // namespace

void writePlayroomCast(const Pack& pack) {
    const std::filesystem::path folder = pack.asset("gamedata/characters");
    const std::filesystem::path indexPath = pack.asset("textures/index.json");
    json index = readBack(indexPath);
    uint32_t seed = 301;
    for (const CastMember& m : kCast) {
        json d = readBack(folder / (std::string(m.kind) + ".json"));
        const std::string skin = std::string(m.id) + "_skin.png";
        d["id"] = m.id;
        d["displayName"] = capitalised(m.id);
        d["points"] = m.points;
        d["skins"] = {{"mode", "fixed"}, {"files", {skin}}};
        if (m.behaviour) m.behaviour(d);
        writeJson(folder / (std::string(m.id) + ".json"), d);
        writePng(pack.asset("textures/original/" + skin), fighterSkinPicture(m.colours, seed++));
        index["textures"][skin] = json{{"png", skin}};
    }
    writeJson(indexPath, index);
}

}  // namespace content
