#include "core/settings/localization.h"

#include "core/base/log.h"
#include "core/base/whole_file.h"

#include <nlohmann/json.hpp>


namespace vexa {

namespace {

using nlohmann::json;

// Stores the members of "strings" (an object, or an array read as "0", "1", ...). Any text that is
// not a string, or a top level that is neither an object nor null, throws the parser's type error.
void readStrings(const json& root, std::unordered_map<std::string, std::string>& texts) {
    if (root.is_null()) {
        return;
    }
    if (!root.is_object()) {
        (void)root.get<json::object_t>();  // throws "type must be object"
    }
    const auto it = root.find("strings");
    if (it == root.end() || it->is_null()) {
        return;
    }
    if (it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i) {
            texts[std::to_string(i)] = (*it)[i].get<std::string>();
        }
        return;
    }
    if (!it->is_object()) {
        (void)it->get<json::object_t>();  // throws "type must be object"
    }
    for (const auto& [key, value] : it->items()) {
        texts[key] = value.get<std::string>();
    }
}

}  // namespace

bool Localization::load(const std::filesystem::path& folder, const std::string& code) {
    language = code;
    texts.clear();
    const std::filesystem::path path = folder / (code + ".json");
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        logWarn("localization: {} not found", path.string());
        return false;
    }
    try {
        const json root = parseJsonStrict(*bytes);
        readStrings(root, texts);
    } catch (const json::exception& e) {
        texts.clear();
        logWarn("localization: {} is invalid ({})", path.string(), e.what());
        return false;
    }
    logInfo("localization: {} ({} strings)", language, texts.size());
    return true;
}

const std::string& Localization::tr(const std::string& key) {
    const auto found = texts.find(key);
    if (found != texts.end()) {
        return found->second;
    }
    const auto [it, added] = missing.try_emplace(key, key);
    if (added) {
        logWarn("localization: missing '{}' ({})", key, language);
    }
    return it->second;
}

}  // namespace vexa
