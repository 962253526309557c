// Localization: the texts of one language, read from lang/<language>.json, looked up by key.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace vexa {

class Localization {
public:
    Localization() = default;

    // Reads folder/<language>.json ("strings": key -> text). A missing or malformed file logs one
    // warning and leaves no texts (every key then shows as itself); the result says which.
    bool load(const std::filesystem::path& folder, const std::string& language);

    // The text for key, or the key itself (reported once per run). A found text stays valid until
    // the next load, a missing key's copy for the life of the object. Main thread only.
    const std::string& tr(const std::string& key);

    const std::string& currentLanguage() const { return language; }
    size_t size() const { return texts.size(); }

private:
    std::string language;                                  // the code last asked for
    std::unordered_map<std::string, std::string> texts;    // the loaded language
    std::unordered_map<std::string, std::string> missing;  // keys tr did not find, never emptied
};

}  // namespace vexa
