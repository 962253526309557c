// The load's title model, music, render preload and per-checkpoint path data.
#include "gameplay/stage/stage.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "gameplay/stage/stage_load_steps.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

namespace vexa::gameplay {

using nlohmann::json;

void preloadModel(render::RenderWorld& world, const scene::Model& model, const std::vector<gl::Texture*>& skins) {
    for (const std::unique_ptr<scene::Material>& material : model.materials) {
        // A material with its own texture never takes a skin, and a model without skins has
        // nothing to swap in, so both cases add one unchanged copy.
        if (material->ownTexture || skins.empty()) {
            world.preloadMaterials.push_back(*material);
            continue;
        }
        // The skin is set on the copy in the world's list, which leaves the model's material
        // untouched. With 3 skins, a model with one own-texture material and one skinned material
        // adds 1 + 3 = 4 entries.
        for (gl::Texture* skin : skins) {
            world.preloadMaterials.push_back(*material);
            world.preloadMaterials.back().texture = skin;
        }
    }
    for (const scene::Mesh& mesh : model.meshes) {
        for (const scene::Primitive& primitive : mesh.primitives) {
            // Materials are copied but primitives are listed by address, so the model must outlive
            // the list and its meshes must not be reallocated meanwhile.
            world.preloadPrimitives.push_back(&primitive);
        }
    }
}

void loadTitle(Stage& stage) {
    const json& d = stage.description->description;
    const auto intro = d.find("intro");
    if (intro == d.end()) {
        return;
    }
    // The default name is built from the stage's name: "stage1b" looks for "stage1btext.x".
    const std::string file = stringOr(*intro, "titleFile", stage.name + "text.x");
    stage.titleModel = std::make_unique<scene::Model>();
    if (!stage.titleModel->load(stage.context->assets->modelPath("x", file), *stage.context->textures)) {
        // Dropping the model after a failed load keeps the rule that a non-null titleModel is a
        // loaded one, which preloadStage relies on. The stage goes on without a title.
        stage.titleModel.reset();
        return;
    }
    stage.titlePose = stage.titleModel->restPose();
}

namespace {

// Gives an empty string for a missing key and for a value that is not a string, so a wrong type in
// the description does not throw here.
std::string textOr(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The track the stage asks for: "@continue" takes the carried track, else the fallback.
std::string wantedTrack(const json& music, const std::string& carried) {
    if (!music.is_object()) {
        return {};
    }
    std::string track = textOr(music, "track");
    if (track == "@continue") {
        // If nothing is carried and there is no fallback either, the track stays empty and
        // startMusic plays nothing.
        track = carried.empty() ? textOr(music, "fallback") : carried;
    }
    return track;
}

}  // namespace

void startMusic(Stage& stage) {
    GameContext& context = *stage.context;
    // The carried track is taken and cleared before any decision, so it reaches one stage at most,
    // even one that does not use it. The explicit clear is needed because a moved-from string has
    // no guaranteed content.
    const std::string carried = std::move(context.game.musicToContinue);
    context.game.musicToContinue.clear();
    const json& d = stage.description->description;
    const auto music = d.find("music");
    const std::string track = music == d.end() ? std::string() : wantedTrack(*music, carried);
    const int32_t volume = context.settings->musicVolume;
    if (!track.empty() && volume != 0 && !stage.backdrop) {
        // The track is noted before playback is tried, so it is set even without audio or when the
        // file fails to load.
        stage.musicTrack = track;
        bool ready = false;
        if (context.audio) {
            ready = context.audio->playMusic(context.assets->musicPath(track), true);
            context.audio->setMusicLevel(volume);
        }
        logInfo("stage {}: music {} {}", stage.name, track, ready ? "ready" : "failed to load");
        return;
    }
    logInfo("stage {}: no music ({})", stage.name, track.empty() ? "none loaded" : "music volume 0");
}

void preloadStage(Stage& stage) {
    render::RenderWorld* world = stage.context->renderWorld;
    if (!world) {
        return;
    }
    // Both lists are emptied first because preloadModel only appends, and old primitive pointers
    // would otherwise stay from an earlier preload.
    world->preloadMaterials.clear();
    world->preloadPrimitives.clear();
    for (const std::shared_ptr<CharacterAssets>& type : stage.enemyTypes) {
        if (!type) {
            continue;
        }
        if (type->model) {
            preloadModel(*world, *type->model, type->skins);
        }
        // The second model is optional and uses the same skins as the first.
        if (type->model2001) {
            preloadModel(*world, *type->model2001, type->skins);
        }
    }
    for (const std::unique_ptr<Hero>& hero : stage.ownedHeroes) {
        if (hero->assets && hero->assets->model) {
            preloadModel(*world, *hero->assets->model, hero->assets->skins);
        }
    }
    if (stage.titleModel) {
        // With no skins passed, preloadModel adds each title material once as it is.
        preloadModel(*world, *stage.titleModel, {});
    }
    logInfo("stage {}: preload {} materials, {} meshes", stage.name, world->preloadMaterials.size(),
            world->preloadPrimitives.size());
}

// Appends one entry per checkpoint to three lists, so index i means checkpoint i in each. That
// holds only if the lists are empty on entry, since nothing is cleared here.
void computePathData(Stage& stage) {
    const StageDef& def = *stage.description;
    for (size_t i = 0; i < stage.checkpoints.size(); ++i) {
        const int32_t c = static_cast<int32_t>(i);
        const CheckpointDef& ck = stage.checkpoints[i];
        stage.checkpointSegments.push_back(def.checkpointSegment(c));
        stage.nextCheckpoints.push_back(def.nextCheckpoints(c));
        // The floor height is sampled once, at the centre of the view box: minX 2 and maxX 10 give
        // midX 6. The whole box carries that one height.
        const float midX = (ck.view.minX + ck.view.maxX) * 0.5f;
        const float midZ = (ck.view.minZ + ck.view.maxZ) * 0.5f;
        stage.viewBoxes.push_back(
            ViewBox{ck.view.minX, ck.view.maxX, ck.view.minZ, ck.view.maxZ, def.floorHeightAt(c, midX, midZ)});
    }
}

}  // namespace vexa::gameplay
