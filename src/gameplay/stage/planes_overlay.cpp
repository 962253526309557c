/*
 * Patches a stage description held as JSON with the corrections of an overlay and reports what was
 * changed. mergePlanesOverlay runs its passes over the same description in a fixed order:
 * checkpoints, new props, patches by prop id, then the heroes' start. The order matters, since new
 * props are appended to checkpoint prop lists that the first pass may have replaced, and the
 * patches can also reach props just added. One Counters object goes through the first three passes
 * and supplies the numbers of the summary. Checkpoint and enemy indices outside their lists are
 * skipped.
 */
#include "gameplay/stage/planes_overlay.h"

#include "core/base/number_text.h"
#include "gameplay/stage/stage_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// The units differ: floors and walls count list entries, tops and boxes count props, and
// checkpointProps, exits and views count checkpoints. A replaced maxEvilsPerGood adds one to
// enemies.
struct Counters {
    int32_t floors = 0;
    int32_t walls = 0;
    int32_t tops = 0;
    int32_t boxes = 0;
    int32_t enemies = 0;
    int32_t newProps = 0;
    int32_t checkpointProps = 0;
    int32_t exits = 0;
    int32_t views = 0;
};

// The library's contains returns false for a value that is no object, so callers may pass any JSON
// here.
bool holdsObject(const json& value, const char* key) {
    return value.contains(key) && value.at(key).is_object();
}

bool holdsList(const json& value, const char* key) {
    return value.contains(key) && value.at(key).is_array();
}

// Members are visited in the library's key order, so "10" comes before "2".
void moveEnemies(const json& ov, json& ck, Counters& counts) {
    static const json none = json::object();
    const json& moves = ov.contains("enemies") ? ov.at("enemies") : none;
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        // The key is parsed before the list is checked, so a bad key raises an error even when the
        // checkpoint has no enemies.
        const int32_t m = stoi32(it.key());
        if (!ck.is_object() || !holdsList(ck, "enemies")) {
            continue;
        }
        json& list = ck["enemies"];
        if (m < 0 || static_cast<size_t>(m) >= list.size()) {
            continue;
        }
        // Only the position is replaced; the entry's other members stay.
        list[static_cast<size_t>(m)]["pos"] = it.value();
        ++counts.enemies;
    }
}

// Lists and the exit are replaced whole, while the view is merged member by member. The floors and
// walls are copied whatever their shape.
void mergeCheckpoint(const json& ov, json& ck, Counters& counts) {
    if (ov.contains("hplanes")) {
        ck["hplanes"] = ov.at("hplanes");
        counts.floors += static_cast<int32_t>(ov.at("hplanes").size());
    }
    if (ov.contains("vplanes")) {
        ck["vplanes"] = ov.at("vplanes");
        counts.walls += static_cast<int32_t>(ov.at("vplanes").size());
    }
    if (holdsList(ov, "props")) {
        ck["props"] = ov.at("props");
        ++counts.checkpointProps;
    }
    if (holdsObject(ov, "exit")) {
        ck["exit"] = ov.at("exit");
        ++counts.exits;
    }
    if (holdsObject(ov, "view")) {
        json& view = ck["view"];
        // Indexing a missing view creates a null, which becomes an object here before the merge. A
        // view {a:1, b:2} with the overlay {b:3} ends as {a:1, b:3}.
        if (!view.is_object()) {
            view = json::object();
        }
        for (const auto& [name, value] : ov.at("view").items()) {
            view[name] = value;
        }
        ++counts.views;
    }
    if (holdsList(ov, "enemyList")) {
        ck["enemies"] = ov.at("enemyList");
        ck["explicitPlayers"] = true;
        counts.enemies += static_cast<int32_t>(ov.at("enemyList").size());
    }
    if (ov.contains("maxEvilsPerGood") && ov.at("maxEvilsPerGood").is_number_integer()) {
        ck["maxEvilsPerGood"] = ov.at("maxEvilsPerGood");
        ++counts.enemies;
    }
    // The mere presence of enemyList, even in a wrong shape, turns off the moves by index, which
    // would otherwise act on the replaced list.
    if (!ov.contains("enemyList")) {
        moveEnemies(ov, ck, counts);
    }
}

void mergeCheckpoints(json& description, const json& overlay, Counters& counts) {
    if (!holdsObject(overlay, "checkpoints") || !holdsList(description, "checkpoints")) {
        return;
    }
    json& checkpoints = description["checkpoints"];
    for (const auto& [key, ov] : overlay.at("checkpoints").items()) {
        // Keys count from zero, so "2" patches the third checkpoint.
        const int32_t n = stoi32(key);
        if (n < 0 || static_cast<size_t>(n) >= checkpoints.size()) {
            continue;
        }
        mergeCheckpoint(ov, checkpoints[static_cast<size_t>(n)], counts);
    }
}

// The entry has no default for pos and half, so addNewProps can tell when the overlay left them
// out.
json newPropEntry(int32_t id, const json& made) {
    json entry = {{"id", id},           {"mesh", ""},          {"anim", ""},        {"anims", json::array()},
                  {"nAnims", 0},        {"breakable", false},  {"deleted", false},  {"life", 0},
                  {"result", -1},       {"soundType", 0},      {"specular", false}, {"tol", 0.05},
                  {"upperPlane", true}};
    for (const char* key : {"pos", "half", "height"}) {
        if (made.contains(key)) {
            entry[key] = made.at(key);
        }
    }
    return entry;
}

// Each new prop takes the next id, so the order of the keys decides the ids.
void addNewProps(json& description, const json& overlay, Counters& counts) {
    if (!holdsObject(overlay, "props") || !holdsList(description, "props")) {
        return;
    }
    // The pointers refer into the overlay, which is const here, so they hold while the description
    // grows.
    std::vector<std::pair<int32_t, const json*>> made;
    for (const auto& [key, value] : overlay.at("props").items()) {
        if (value.is_object() && holdsObject(value, "new")) {
            made.emplace_back(stoi32(key), &value.at("new"));
        }
    }
    // Sorting by number puts 2 before 10, which the order of text keys would not.
    std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    json& props = description["props"];
    for (const auto& [k, fields] : made) {
        const int32_t count = static_cast<int32_t>(props.size());
        // A key below the current count is skipped. With 5 props, key 3 adds nothing, while 5 and
        // 10 become ids 5 and 6: the key sets the order, not the id.
        if (k < count) {
            continue;
        }
        json entry = newPropEntry(count, *fields);
        // Rejecting the entry before it is pushed leaves its id for the next one.
        if (!entry.contains("pos") || !entry.contains("half")) {
            continue;
        }
        props.push_back(std::move(entry));
        ++counts.newProps;
        if (!holdsList(*fields, "checkpoints")) {
            continue;
        }
        const bool hasCheckpoints = holdsList(description, "checkpoints");
        for (const json& index : fields->at("checkpoints")) {
            const int32_t c = saturatingInt32(index.get<double>());
            if (hasCheckpoints && c >= 0 && static_cast<size_t>(c) < description["checkpoints"].size()) {
                // A checkpoint without a props member gets one, as push_back turns the new null
                // into an array.
                description["checkpoints"][static_cast<size_t>(c)]["props"].push_back(count);
            }
        }
    }
}

void patchProps(json& description, const json& overlay, Counters& counts) {
    if (!holdsObject(overlay, "props") || !description.contains("props")) {
        return;
    }
    const json& patches = overlay.at("props");
    for (json& prop : description["props"]) {
        // Props are matched by their id member, not their place in the list. A new prop made from
        // key 10 but given id 6 is patched by key "6", not "10".
        const auto it = patches.find(std::to_string(intOr(prop, "id", -1)));
        if (it == patches.end() || !it->is_object()) {
            continue;
        }
        if (it->contains("tops")) {
            prop["tops"] = it->at("tops");
            ++counts.tops;
        }
        if (it->contains("box")) {
            const json& box = it->at("box");
            // Only the members present in the box are replaced; the prop is counted even if there
            // are none.
            for (const char* key : {"pos", "half", "height"}) {
                if (box.is_object() && box.contains(key)) {
                    prop[key] = box.at(key);
                }
            }
            ++counts.boxes;
        }
    }
}

// Spawn members the overlay does not name keep their values. The result is true once both sides
// have players and the overlay has a spawn object, even an empty one.
bool moveHeroesStart(json& description, const json& overlay) {
    if (!overlay.contains("players") || !overlay.at("players").is_object() ||
        !holdsObject(overlay.at("players"), "spawn") || !description.contains("players")) {
        return false;
    }
    json& spawn = description["players"]["spawn"];
    for (const auto& [name, value] : overlay.at("players").at("spawn").items()) {
        spawn[name] = value;
    }
    return true;
}

}  // namespace

std::string mergePlanesOverlay(json& description, const json& overlay) {
    Counters counts;
    mergeCheckpoints(description, overlay, counts);
    addNewProps(description, overlay, counts);
    patchProps(description, overlay, counts);
    std::string summary = fmt::format("{} floors, {} walls in their checkpoints, {} props' tops, {} hit boxes, {} enemies",
                                      counts.floors, counts.walls, counts.tops, counts.boxes, counts.enemies);
    if (counts.newProps != 0) {
        summary += fmt::format(", {} new props", counts.newProps);
    }
    if (counts.checkpointProps != 0) {
        summary += fmt::format(", {} checkpoints' props", counts.checkpointProps);
    }
    // This call makes the edit as well as deciding the text, so it must run whatever the counters
    // say.
    if (moveHeroesStart(description, overlay)) {
        summary += ", the heroes' start";
    }
    if (counts.exits != 0 || counts.views != 0) {
        summary += fmt::format(", {} exits, {} camera boxes", counts.exits, counts.views);
    }
    return summary;
}

}  // namespace vexa::gameplay
