// CharacterCache::load: a character's description, model (and its 2001 model beside a
// replacement), voices and skins, once per name; and the run's table of sound ids by name.
#include "gameplay/characters/character_assets.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>
#include <system_error>

namespace vexa::gameplay {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::map<std::string, int>& soundIds() {
    static std::map<std::string, int> table;
    return table;
}

// The model path that VEXA_CHARACTER_MODEL gives a character ("name:path" items split at ";",
// the last match winning), logged per match; the given path when no item names the character.
fs::path overriddenModelPath(const std::string& name, fs::path path) {
    const char* value = std::getenv("VEXA_CHARACTER_MODEL");
    if (!value) {
        return path;
    }
    const std::string_view list(value);
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(';', begin);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        const std::string_view item = list.substr(begin, end - begin);
        const size_t colon = item.find(':');
        if (colon != std::string_view::npos && item.substr(0, colon) == name) {
            const std::string file(item.substr(colon + 1));
            logInfo("character '{}': model {} (VEXA_CHARACTER_MODEL)", name, file);
            path = file;
        }
        begin = end + 1;
    }
    return path;
}

// The biped root's "footDrop" extra; false when its extras have no such number.
bool footDropOf(const scene::Model& model, float& footDrop) {
    const int root = model.findBipedRoot();
    if (root < 0 || model.nodes[size_t(root)].extras.empty()) {
        return false;
    }
    const json extras = json::parse(model.nodes[size_t(root)].extras, nullptr, false);
    if (!extras.is_object()) {
        return false;
    }
    const auto found = extras.find("footDrop");
    if (found == extras.end() || !found->is_number()) {
        return false;
    }
    footDrop = found->get<float>();
    return true;
}

// The base folder's model when the character's model came from elsewhere; a file-system error
// while looking counts as no file.
std::shared_ptr<scene::Model> load2001Model(const std::string& name, const fs::path& basePath,
                                            const fs::path& usedPath, gl::TextureCache& textures) {
    std::error_code error;
    if (basePath == usedPath || !fs::exists(basePath, error)) {
        return nullptr;
    }
    auto model = std::make_shared<scene::Model>();
    if (!model->load(basePath, textures)) {
        logWarn("character '{}': cannot load its 2001 model {}", name, basePath.string());
        return nullptr;
    }
    logInfo("character '{}': its 2001 model ({})", name, basePath.filename().string());
    return model;
}

}  // namespace

std::shared_ptr<CharacterAssets> CharacterCache::load(const std::string& name) {
    for (const auto& entry : entries_) {
        if (entry->def->id == name) {
            return entry;
        }
    }
    auto assets = std::make_shared<CharacterAssets>();
    std::ifstream file(context_->assets->gameDataPath("characters/" + name + ".json"), std::ios::binary);
    if (!file) {
        logError("character '{}': no definition", name);
        return nullptr;
    }
    json root;
    try {
        file >> root;  // the first value; text after it is not looked at
    } catch (const json::parse_error& e) {
        logError("character '{}': {}", name, e.what());
        return nullptr;
    }
    std::shared_ptr<const CharacterDef> def = readCharacterDef(root);

    assets->model = std::make_shared<scene::Model>();
    const fs::path modelPath = overriddenModelPath(name, context_->assets->modelPath("characters", def->model));
    if (!assets->model->load(modelPath, *context_->textures)) {
        logError("character '{}': cannot load model {}", name, def->model);
        return nullptr;
    }
    float footDrop = 0.0f;
    if (footDropOf(*assets->model, footDrop)) {
        auto adjusted = std::make_shared<CharacterDef>(*def);
        adjusted->translationY -= footDrop;
        logInfo("character '{}': footDrop {:.3f}, translationY {:.3f}", name, footDrop, adjusted->translationY);
        def = adjusted;
    }
    assets->def = def;
    assets->model2001 =
        load2001Model(name, context_->assets->baseModelPath("characters", def->model), modelPath, *context_->textures);
    for (const std::string& voice : def->voices.files) {
        assets->voiceIds.push_back(soundIdByName(*context_, voice));
    }
    for (const std::string& skin : def->skins.files) {
        assets->skins.push_back(context_->textures->get(skin));
    }
    entries_.push_back(assets);
    logInfo("character {}: {} anims, {} voices, {} skins", name, def->anims.size(), assets->voiceIds.size(),
            assets->skins.size());
    return assets;
}

int soundIdByName(GameContext& context, const std::string& name) {
    std::map<std::string, int>& table = soundIds();
    const std::string key = assetKey(name);
    const auto found = table.find(key);
    if (found != table.end()) {
        return found->second;
    }
    const int id = context.audio ? context.audio->loadSound(context.assets->soundPath(name)) : -1;
    table.emplace(key, id);
    return id;
}

void resetSoundIdsForTests() { soundIds().clear(); }

}  // namespace vexa::gameplay
