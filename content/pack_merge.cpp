// Later writers extend the texture index and the language files that earlier ones made, so
// each kind of content keeps its own entries in its own source file.
#include "pack.h"

#include <fstream>
#include <stdexcept>

namespace content {
namespace {

nlohmann::json readJson(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return nlohmann::json::parse(in);
}

void mergeInto(const std::filesystem::path& path, const char* member, const nlohmann::json& entries) {
    nlohmann::json doc = readJson(path);
    for (const auto& [key, value] : entries.items()) {
        doc[member][key] = value;
    }
    writeJson(path, doc);
}

}  // namespace

void addTextureEntries(const Pack& pack, const nlohmann::json& entries) {
    mergeInto(pack.asset("textures/index.json"), "textures", entries);
}

void addTexts(const Pack& pack, const nlohmann::json& english, const nlohmann::json& italian) {
    mergeInto(pack.asset("lang/en.json"), "strings", english);
    mergeInto(pack.asset("lang/it.json"), "strings", italian);
}

}  // namespace content
