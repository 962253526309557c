// The stage's step: the freeze, the world dt and step factor, the backdrop's reduced step, the
// bot and the recorder, then the work of the phase (start, play, end, game over, exit menu) and
// the hand-over of the players, the music and the result when the stage is over.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "gameplay/stage/stage_switches.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "state/flow.h"
#include "state/game_context.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// Without settings the level is 0, which stepEnd() takes as no music to fade.
int musicLevel(const Stage& stage) {
    return stage.context->settings ? stage.context->settings->musicVolume : 0;
}


// A menu background only animates.
void stepBackdrop(Stage& stage) {
    stage.stepRain();
    stage.updateSmokes();
    stage.updateFlashes();
    stage.stepEmitters();
    stage.updateExternMeshes();
    if (stage.script) {
        stage.script->update(stage, stage.world.worldDt, stage.phase);
    }
    stage.updateMeshAnimCues();
    stage.updateProps();
}

// Runs the opening of the stage: heroes take their start-phase update, and enemies and extern
// meshes move only if the description sets startPhaseEnemies.
void stepStart(Stage& stage, float startStage) {
    if (!stage.playerJoin.selectionOpen) {
        stage.cameraStep();
    }
    stage.stepRain();
    stage.updateSmokes();
    const bool enemiesMove = boolOr(stage.description->description, "startPhaseEnemies", false);
    if (enemiesMove) {
        stage.updateExternMeshes();
    }
    if (stage.script) {
        stage.script->update(stage, stage.world.worldDt, PhaseStart);
    }
    // The clock gains 25 units per second of world time, so the default limit of 160 is passed
    // after about 6.4 s. Slow motion stretches the opening.
    stage.startClock += stage.world.worldDt * 25.0f;
    if (stage.startClock > startStage) {
        stage.phase = PhasePlay;
        const int lightsDetail = stage.context->settings ? stage.context->settings->lightsDetail : 2;
        const size_t light = static_cast<size_t>(stage.cameraLight);
        // The switches are packed 32 to a word: light 37 is bit 5 of word 1. A negative light
        // means there is none, and the size test keeps the index inside the list.
        if (lightsDetail < 1 && stage.cameraLight >= 0 && light / 32 < stage.lightSwitches.size()) {
            stage.lightSwitches[light / 32] &= ~(1u << (light % 32));  // no camera light at low detail
        }
        logInfo("stage {}: start -> game", stage.name);
    }
    // The step that switches to play still finishes in the start form; stepPlay() takes over from
    // the next update.
    stage.updateActors(true);
    stage.updatePlayerIndications();
    stage.hints.update(stage.world.worldDt);
    stage.spawnPendingEnemy();
}

// VEXA_EXITMENU: true when the hook opens the menu in this play step.
bool exitMenuForced(Stage& stage) {
    StageSwitches& s = stageSwitches();
    if (!s.exitMenu) {
        return false;
    }
    if (s.exitMenuAlways) {
        return true;
    }
    if (s.exitMenuAt >= 0.0f && stage.world.stageClock >= s.exitMenuAt) {
        // Written into the shared record, so the hook fires once per run and a later stage does
        // not open the menu again.
        s.exitMenuAt = -1.0f;
        stage.camera.exitMenuHookTimer = 0.0f;
        return true;
    }
    return false;
}

// A line each second on where the camera is and heads, from the exit menu's close on.
void logCamera(Stage& stage) {
    const StageSwitches& s = stageSwitches();
    float& timer = stage.camera.cameraLogTimer;
    // A negative timer keeps the log silent; closing the exit menu sets it to 0 and starts the
    // lines. The timer adds world time, so slow motion spaces the lines further apart.
    if (!(s.cameraLog || s.exitMenuClose >= 0.0f) || timer < 0.0f) {
        return;
    }
    timer += stage.world.worldDt;
    if (timer <= 1.0f) {
        return;
    }
    timer = timer > 8.0f ? -1.0f : timer - 1.0f + 0.001f;
    const Vec3& eye = stage.camera.eye;
    const Vec3& wanted = stage.camera.wantedEye;
    const Vec3 hero = stage.world.heroes.empty() ? Vec3{} : stage.world.heroes.front()->pelvisPosition;
    logInfo("debug: camera ({:.2f},{:.2f},{:.2f}) target ({:.2f},{:.2f},{:.2f}) hero ({:.2f},{:.2f}) stop {}", eye.x,
            eye.y, eye.z, wanted.x, wanted.y, wanted.z, hero.x, hero.z, stage.camera.outOfView);
}

void stepPlay(Stage& stage) {
    stage.stepWorld(false);
    const bool forced = exitMenuForced(stage);
    logCamera(stage);
    const bool replaying = stage.recorder && stage.recorder->replaying();
    // If the world step has left the play phase, the exit menu must not overwrite the new phase.
    if (stage.phase != PhasePlay) {
        return;
    }
    // escLatch is set when this same key press has just cancelled a drop-in, which keeps one press
    // from doing two things. A replay ignores the recorded key here, but the forced hook still
    // opens the menu.
    if (forced || (stage.exitKeyPressed() && !stage.escLatch && !replaying)) {
        stage.phase = PhaseExitMenu;
        stage.exitMenu.reset();
        if (stageSwitches().exitMenuClose >= 0.0f) {
            logInfo("debug: exit menu opened t={:.1f}", stage.world.stageClock);
        } else {
            logInfo("stage {}: exit menu t={:.1f}", stage.name, stage.world.stageClock);
        }
    }
}

// The players' slots, the carried music and the result go to the run.
void finishStage(Stage& stage, int level) {
    const std::string endStatus = stringOr(stage.description->description, "endStatus", "next");
    const bool chapterEnd = endStatus == "chapterEnd";
    stage.result = chapterEnd ? StageEndChapter : StageCleared;
    stage.ended = true;
    GameContext::Game& game = stage.context->game;
    game.musicToContinue = chapterEnd ? std::string() : stage.musicTrack;
    for (int i = 0; i < 4; ++i) {
        const PlayerSlot& from = stage.world.players[i];
        GameContext::PlayerSlot& to = game.players[i];
        to.points = from.points;
        to.lives = from.lives;
        to.continues = from.credits;
        to.hero = from.hero;
        to.life = from.life;
    }
    // The life of a hero in play replaces the slot's value copied above, so this loop must come
    // second. Players without a hero keep the slot's life, and the range test guards the index
    // into the four slots.
    for (const Hero* hero : stage.world.heroes) {
        if (hero->player >= 0 && hero->player < 4) {
            game.players[hero->player].life = hero->life;
        }
    }
    game.playerCount = stage.world.playerCount;
    if (stage.context->audio) {
        stage.context->audio->setMusicLevel(level);
    }
    logInfo("stage {}: finished ({})", stage.name, endStatus);
}

void stepEnd(Stage& stage) {
    stage.stepWorld(true);
    // While the hero selection is open the world still moves, but the end clock and the music fade
    // wait.
    if (stage.playerJoin.selectionOpen) {
        return;
    }
    const float endStage = stage.description->number("timing.endStage", 90.0f);
    const int m = musicLevel(stage);
    if (m != 0 && stage.context->audio) {
        const float fade = 1.0f - stage.endClock / endStage;
        // The volume falls in a straight line to -2500 as endClock reaches endStage. With a level
        // of 10 it starts at 10 * 250 - 2500 = 0 and is -1250 halfway; with a level of 4 it starts
        // at -1500.
        stage.context->audio->setMusicVolume(fade * static_cast<float>(m) * 250.0f - 2500.0f);
    }
    // At 30 units per second the default endStage of 90 lasts about 3 s. The fade above uses the
    // clock from before this addition, so the first end step starts from the clock's old value.
    stage.endClock += stage.world.worldDt * 30.0f;
    // The ended test keeps a further step from handing the players over a second time.
    if (stage.endClock > endStage && !stage.ended) {
        finishStage(stage, m);
    }
}

// Counts the game over and waits for a way out; the world itself is not stepped.
void stepGameOver(Stage& stage) {
    const float gameOver = stage.description->number("timing.gameOver", 150.0f);
    if (stage.gameOverCounter < gameOver) {
        // The counter gains 25 units per second, so the default 150 takes 6 s. It is capped at
        // exactly gameOver, which the bot's test below relies on, while gameOverSeconds runs on
        // without a cap.
        stage.gameOverCounter = std::min(stage.gameOverCounter + stage.world.worldDt * 25.0f, gameOver);
    }
    stage.gameOverSeconds += stage.world.worldDt;
    const Input* input = stage.context->input;
    const bool prompt = stage.context->gameplayChanges.continuePrompt;
    // Three ways lead to the menu: the pause key at once, any key from 3.6 s on when the continue
    // prompt is enabled, or the bot once the counter is full. The delay keeps keys still being hit
    // in the fight from skipping the prompt.
    if ((input && input->pausePressed()) || (prompt && stage.gameOverSeconds >= 3.6f && input && input->anyPressed()) ||
        (stage.autoplay && stage.gameOverCounter >= gameOver)) {
        stage.result = StageToMenu;
        stage.ended = true;
    }
}

void closeExitMenu(Stage& stage) {
    stage.phase = PhasePlay;
    stage.camera.cameraLogTimer = 0.0f;
    logInfo("stage {}: exit menu closed, the game goes on t={:.1f}", stage.name, stage.world.stageClock);
}

void stepExitMenu(Stage& stage) {
    // A pick of 0 goes on playing, 1 returns to the menu and 2 leaves the game; -1 means no choice
    // yet, and is also the answer without an input service.
    int pick = stage.context->input ? stage.exitMenu.input(stage.world, *stage.context->input) : -1;
    StageSwitches& s = stageSwitches();
    if (s.exitMenuClose >= 0.0f) {
        // Counts a fixed sixtieth per step rather than dt, so a close time of 2 means about 120
        // menu steps whatever their real length.
        stage.camera.exitMenuHookTimer += 1.0f / 60.0f;
        if (stage.camera.exitMenuHookTimer > s.exitMenuClose) {
            // Disarms the timed close for the rest of the run. exitMenuAlways was settled when the
            // switches were read, so this -1 does not turn it on.
            s.exitMenuClose = -1.0f;
            stage.camera.cameraLogTimer = 0.0f;
            logInfo("debug: exit menu: continue to play");
            pick = 0;
        }
    }
    if (pick == 0) {
        closeExitMenu(stage);
    } else if (pick == 1) {
        stage.result = StageToMenu;
        stage.ended = true;
    } else if (pick == 2) {
        stage.result = StageLeaveGame;
        stage.ended = true;
    }
}

// The recorder's side of the step; false when the step ends here.
bool syncRecorder(Stage& stage, bool& check) {
    check = false;
    // Steps spent in the exit menu bypass the recorder, so they neither take recorded input nor
    // get checked.
    if (!stage.recorder || stage.phase == PhaseExitMenu) {
        return true;
    }
    StageRecorder& recorder = *stage.recorder;
    if (recorder.over()) {
        return false;
    }
    const bool pauseEdge = stage.context->input && stage.context->input->pausePressed();
    if (!recorder.syncInput(stage.world, pauseEdge, stage.recordedInputs, stage.recordedPause)) {
        return false;
    }
    if (recorder.replaying()) {
        for (int p = 0; p < 4; ++p) {
            // The world's input pointers now aim at the stage's own recordedInputs, so characters
            // read the replay through the same path as live input.
            stage.world.playerInputs[p] = &stage.recordedInputs[p];
        }
    }
    check = true;
    return true;
}

}  // namespace

// The press as an edge, taken from the recorded pause bit in a replay so that the live key has no
// say there; false without an input service.
bool Stage::exitKeyPressed() const {
    if (recorder && recorder->replaying()) {
        return recordedPause;
    }
    return context->input && context->input->pausePressed();
}

void Stage::update(float dt) {
    float& freeze = world.freezeTimer;
    // A negative timer means no freeze. A positive one counts down in real seconds while the stage
    // runs on; on reaching zero it is clamped to exactly 0, which the test below reads as frozen,
    // so the message is logged once.
    if (freeze >= 0.0f) {
        if (freeze == 0.0f) {
            return;  // frozen for good
        }
        freeze -= dt;
        if (freeze <= 0.0f) {
            freeze = 0.0f;
            logInfo("debug: simulation frozen");
            return;
        }
    }
    ++stepCounter;
    world.worldDt = dt * world.timeScale;
    // An overlong step is replaced, not clamped: at dt 0.5 and normal speed the world moves 0.01
    // s, with k = 0.8, while stageClock still gains the full 0.5 s.
    if (world.worldDt > 0.4f) {
        world.worldDt = 0.01f;
    }
    // Uses the unscaled dt, so slow motion does not hold back events timed on this clock, and the
    // clock also runs in the exit menu.
    world.stageClock += dt;
    world.k = world.worldDt / 0.0125f;
    if (backdrop) {
        stepBackdrop(*this);
        return;
    }
    if (autoplay) {
        autoplayStep();
    }
    bool check = false;
    if (!syncRecorder(*this, check)) {
        return;
    }
    const float startStage = description->number("timing.startStage", 160.0f);
    switch (phase) {
        case PhaseStart: stepStart(*this, startStage); break;
        case PhasePlay: stepPlay(*this); break;
        case PhaseEnd: stepEnd(*this); break;
        case PhaseGameOver: stepGameOver(*this); break;
        case PhaseExitMenu: stepExitMenu(*this); break;
        default: break;
    }
    // Done after the phase's work, on the state this step produced. The flag is true only when
    // syncRecorder() found a recorder, so the pointer needs no second test.
    if (check) {
        recorder->check(world);
    }
}

}  // namespace vexa::gameplay
