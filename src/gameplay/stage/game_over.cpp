// The continue step: the drop-in service says whether the game is over or a player joins; the
// game over puts its screen in place, a joining player's hero comes in 4 m above its slot's
// place with a sign that follows it for a few seconds.
#include "gameplay/stage/stage.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "gameplay/stage/stage_switches.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

namespace vexa::gameplay {

// Without a skin of its own the slot falls back on the hero's name: "max" gives "max.bmp".
// spawnSkinName differs, building its fallback from the model's name.
std::string joinSkinName(const PlayerSlot& slot) {
    return slot.skin.empty() ? slot.hero + ".bmp" : slot.skin;
}

namespace {

// Only the signs' size is tested, so the two vectors must grow together. Entries already there
// keep their values; new ones get sign -1 and timer 0.
void sizeIndications(Stage& stage) {
    if (stage.playerIndicationSigns.size() < 4) {
        stage.playerIndicationSigns.resize(4, -1);
        stage.playerIndicationTimers.resize(4, 0.0f);
    }
}

void startGameOver(Stage& stage) {
    stage.phase = PhaseGameOver;
    stage.gameOverCounter = 0.0f;
    stage.gameOverSeconds = 0.0f;
    if (!stage.gameOverModel && stage.context->assets && stage.context->textures) {
        stage.gameOverModel = std::make_unique<scene::Model>();
        if (!stage.gameOverModel->load(stage.context->assets->modelPath("x", "gameover.x"), *stage.context->textures)) {
            // Dropping a model that failed to load keeps the pointer null, so a later call tries
            // again; the phase has changed either way.
            stage.gameOverModel.reset();
        }
    }
    logInfo("stage {}: GAME OVER t={:.1f}", stage.name, stage.world.stageClock);
}

// The player index must be 0 to 3, which updateGameOver checks. If the hero's assets fail to load,
// nothing is added.
void joinPlayer(Stage& stage, int player) {
    const PlayerSlot& slot = stage.world.players[player];
    const Vec3 start{slot.position.x, slot.position.y + 4.0f, slot.position.z};
    std::shared_ptr<CharacterAssets> assets = stage.characterCache.load(slot.hero);
    if (!assets) {
        return;
    }
    gl::Texture* skin = stage.context->textures ? stage.context->textures->get(joinSkinName(slot)) : nullptr;
    stage.ownedHeroes.push_back(std::make_unique<Hero>(&stage.world, std::move(assets), skin, player, start, 0.0f));
    // ownedHeroes owns the hero and the world gets a bare pointer, which stays valid when the
    // vector grows because the hero is held by unique_ptr.
    stage.world.heroes.push_back(stage.ownedHeroes.back().get());
    const float t = stage.description->number("timing.playerIndication", 8.0f);
    sizeIndications(stage);
    // With the slot at y 0 the hero starts at 4 and the sign at 6.6.
    stage.playerIndicationSigns[static_cast<size_t>(player)] =
        stage.hints.addSign(player + 3, Vec3{start.x, start.y + 2.6f, start.z}, t);
    stage.playerIndicationTimers[static_cast<size_t>(player)] = t;
}

}  // namespace

void Stage::updateGameOver() {
    int slot = -1;
    const int joined = playerJoin.update(world, static_cast<int>(world.heroes.size()), slot);
    const float at = stageSwitches().gameOverAt;
    // A result of 0 ends the game, a positive one joins a player. The timed game over needs
    // PhasePlay, so it does not fire again once startGameOver has changed the phase.
    if ((at >= 0.0f && world.stageClock >= at && phase == PhasePlay) || joined == 0) {
        startGameOver(*this);
    }
    if (joined > 0 && slot >= 0 && slot < 4) {
        joinPlayer(*this, slot);
    }
}

void Stage::updatePlayerIndications() {
    sizeIndications(*this);
    for (const Hero* hero : world.heroes) {
        if (hero->player < 0 || hero->player >= 4) {
            continue;
        }
        const size_t p = static_cast<size_t>(hero->player);
        // The timer drops before the sign moves, so the sign still follows the pelvis in the step
        // that reaches zero and stays put afterwards.
        if (playerIndicationTimers[p] > 0.0f) {
            playerIndicationTimers[p] -= world.worldDt;
            const Vec3& at = hero->pelvisPosition;
            hints.moveSign(playerIndicationSigns[p], Vec3{at.x, at.y + 1.5f, at.z});
        }
    }
}

}  // namespace vexa::gameplay
