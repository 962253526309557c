// The behaviour values of an enemy's description ("features" of gamedata/characters/<name>.json):
// every reader the enemy's construction uses, on every key of the description and of its blocks.
// The typed readers raise the JSON library's errors, as documented; anything else is a fault.
#include "gameplay/enemies/behaviour_json.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

using nlohmann::json;
using namespace vexa::gameplay;

void readEveryWay(const json& block, const std::string& key) {
    const char* k = key.c_str();
    (void)readNumber(block, k, 1.0f);
    (void)readDegrees(block, k, 0.5f);
    (void)readChildObject(block, k);
    (void)readBool(block, k, true);
    (void)readInt(block, k, 7);
    (void)readText(block, k, "fallback");
    (void)readVec3(block, k, vexa::Vec3(1.0f, 2.0f, 3.0f));
    (void)readTextList(block, k);
    const json& value = block.at(key);
    (void)readAirborneProfile(value);
    // The raising readers, each on its own: one raise must not hide the next.
    auto raising = [](auto read) {
        try {
            read();
        } catch (const json::exception&) {
        }
    };
    raising([&] {
        std::vector<int32_t> types;
        bool any = false;
        readTypeList(block, k, types, any);
    });
    raising([&] { (void)typeNumber(value); });
    raising([&] { requireObject(value); });
    raising([&] { (void)checkedVec3(value); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json root;
    try {
        root = json::parse(data, data + size);
    } catch (const json::exception&) {
        return 0;
    }
    const json& features = root.is_object() && root.contains("features") ? root["features"] : root;
    if (!features.is_object()) {
        return 0;
    }
    for (const auto& [key, value] : features.items()) {
        readEveryWay(features, key);
        if (value.is_object()) {
            for (const auto& [inner, unused] : value.items()) {
                readEveryWay(value, inner);
            }
        }
    }
    return 0;
}
