/*
 * Runs the story screen as a small state machine. enter() picks the first phase from the mode:
 * pictures if the chapter has them, the credits roll for the credits mode, otherwise the map.
 * update() handles keys and the tally, requests screenshots, then advances the current phase, and
 * render() draws whichever phase is set. Pictures lead to the map, or in chapter 5 to the credits,
 * and leave() closes the screen. loadMap() has to run before the phase becomes Map, since the
 * map's nodes, materials and sound are set up there.
 */
#include "frontend/story_state.h"

#include "core/base/log.h"
#include "frontend/credits_roll.h"
#include "frontend/frontend_common.h"
#include "frontend/frontend_music.h"
#include "frontend/screens.h"
#include "io/audio/audio.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/flow.h"
#include "state/game_context.h"
#include "state/shots_folder.h"

#include <algorithm>

namespace vexa::frontend {
namespace {

// One chapter's stage bonus and the map camera's glide.
struct ChapterRow {
    int bonus;
    // Each row starts where the previous one ends, for both eye and target: row 0 ends at eye
    // {850, 350, 600} and row 1 starts there. Change both sides together, or the camera jumps
    // between chapters.
    Vec3 eyeStart;
    Vec3 eyeEnd;
    Vec3 targetStart;
    Vec3 targetEnd;
};

// Chapters 0 to 4; chapter 5 has no bonus, title or camera.
constexpr ChapterRow chapterRows[5] = {
    {40000, {400, 350, 800}, {850, 350, 600}, {333, 0, 715}, {677, 0, 591}},
    {50000, {850, 350, 600}, {710, 360, -170}, {677, 0, 591}, {530, 0, -100}},
    {60000, {710, 360, -170}, {91, 350, -200}, {530, 0, -100}, {91, 0, -54}},
    {70000, {91, 350, -200}, {-200, 400, -400}, {91, 0, -54}, {-164, 0, -234}},
    {80000, {-200, 400, -400}, {-700, 400, -800}, {-164, 0, -234}, {-526, 0, -658}},
};

// File numbers run on across chapters 1, 2 and 5. An empty list makes enter() skip the picture
// phase.
std::vector<std::string> chapterPictures(int chapter) {
    switch (chapter) {
    case 1:
        return {"inter01.bmp", "inter02.bmp", "inter03.bmp"};
    case 2:
        return {"inter04.bmp", "inter05.bmp", "inter06.bmp"};
    case 5:
        return {"inter07.bmp", "inter08.bmp", "inter09.bmp", "inter10.bmp"};
    default:
        return {};
    }
}

constexpr float TypeInterval = 0.07f;  // seconds per typed caption character
constexpr int ShotCaptionLength = 29;  // a picture's shot waits for more of its caption than this

}  // namespace

StoryState::StoryState(int mode_) : mode(mode_) {
    fade.start(1.0f, 1.0f, 1.0f, 0);
    // The header gives these arrays no initial values; -1 marks every node as absent until
    // loadMap() fills them.
    std::fill(std::begin(houseNodes), std::end(houseNodes), -1);
    std::fill(std::begin(greenNodes), std::end(greenNodes), -1);
    std::fill(std::begin(roadNodes), std::end(roadNodes), -1);
    std::fill(std::begin(pavementNodes), std::end(pavementNodes), -1);
    std::fill(std::begin(concreteNodes), std::end(concreteNodes), -1);
    std::fill(std::begin(otherNodes), std::end(otherNodes), -1);
    std::fill(std::begin(arrowNodes), std::end(arrowNodes), -1);
}

void StoryState::enter(GameContext& context) {
    gl::Texture* text = frontendTexture(context, "text1.tga");
    initTextFont(fontA, text, 1.0f);
    initTextFont(fontB, text, 1.5f);
    logo = frontendTexture(context, "zelkologo.bmp");
    continuePrompt = context.gameplayChanges.continuePrompt;
    promptClock = 0.0f;
    // The prompt's font is set up only when the prompt is on, and drawPoints() uses it only then.
    if (continuePrompt) {
        initPanelsFont(fontC, frontendTexture(context, "panels1.tga"));
    }
    // Modes 5 and 6 have no row, so their titles stay empty and their bonus 0. The camera starts
    // at the row's start; only the end points are stored for the glide.
    if (mode >= 0 && mode <= 4) {
        const ChapterRow& row = chapterRows[mode];
        title = frontendText(context, "story.stage_" + std::to_string(mode + 1)) +
                frontendText(context, "story.completed");
        nextStageName = frontendText(context, "story.next_stage_" + std::to_string(mode + 1));
        stageBonus = row.bonus;
        eyeEnd = row.eyeEnd;
        targetEnd = row.targetEnd;
        eye = row.eyeStart;
        target = row.targetStart;
    }
    if (mode != CreditsMode) {
        setUpPoints(context);
    }
    // Must follow the row lookup above: chapter 0 starts counting down from 40000.
    stageBonusLeft = stageBonus;
    tallyStep = CountingStage;
    slide = 0.0f;
    doneWait = 0.0f;

    pictures = chapterPictures(mode);
    pictureCount = int(pictures.size());
    // Chapters 1, 2 and 5 start with pictures, and chapters 0, 3 and 4 go straight to the map.
    if (pictureCount > 0) {
        phase = Pictures;
        pictureIndex = 0;
        showPicture(context, 0);
    } else if (mode == CreditsMode) {
        phase = Credits;
        scroll = 500.0f;
    } else {
        loadMap(context);
        phase = Map;
    }
    if (mode == 5) {
        playFrontendMusic(context, "pigi.mp3", false);
    } else {
        playFrontendMusic(context, "Optiongate.mp3", true);
    }
    autoAdvance = autoplaySet();
    logInfo("story: chapter {} ({} images){}", mode, pictureCount, autoAdvance ? " (auto-advance)" : "");
    // Keys held on arrival must not count as pressed.
    if (context.input != nullptr) {
        keys.update(*context.input, true);
    }
}

void StoryState::exit(GameContext& context) {
    if (context.audio != nullptr) {
        context.audio->stopMusic();
        if (tallyVoice >= 0) {
            context.audio->stopVoice(tallyVoice);
        }
    }
    // Cleared so that a second exit() does not stop a voice that is no longer this screen's.
    tallyVoice = -1;
    // Chapter 5 and the credits mode never load the map here, so they leave the players' life as
    // it is.
    if (mapLoaded) {
        // The next stage starts with full energy once the tally has counted it.
        const int players = std::clamp(context.game.playerCount, 0, 4);
        for (int i = 0; i < players; ++i) {
            context.game.players[i].life = 100;
        }
    }
}

void StoryState::leave(GameContext& context) {
    // Set before the handover, so that in chapters 0 to 4 a later update() returns at once instead
    // of handing over twice.
    phase = Ended;
    if (mode != CreditsMode) {
        flow::afterStory(context, mode);
    } else if (closeAfterCredits()) {
        context.quit = true;
    } else {
        context.setNextState(makeMenuState());
    }
}

// The index must lie within pictures; it is not checked. Typing starts over, so each caption
// appears from its first character.
void StoryState::showPicture(GameContext& context, int index) {
    picture = frontendTexture(context, pictures[size_t(index)]);
    fade.start(1.0f, 10.0f, 1.0f, 0);
    typeTimer = 0.0f;
    typed = 0;
}

std::string StoryState::caption(GameContext& context) const {
    // The picture number counts from 1: chapter 2 with pictureIndex 0 reads "story.chapter2_1".
    return frontendText(context, "story.chapter" + std::to_string(mode) + "_" + std::to_string(pictureIndex + 1));
}

void StoryState::update(GameContext& context, float dt, float k) {
    if (autoAdvance) {
        // Auto-advance runs several steps' worth of time at once, capped at 0.1 s. k is the same
        // time in units of 0.0125 s, so the cap gives k = 8.
        dt = std::min(0.1f, dt * float(simSteps()));
        k = dt / 0.0125f;
    }
    if (phase == Ended && mode != CreditsMode && mode != 5) {
        return;  // handed over already
    }
    if (context.input != nullptr) {
        keys.update(*context.input, true);
    }
    // This first switch handles what can end or change the phase, and returns when it does, so the
    // shots and the second switch below see a settled phase.
    switch (phase) {
    case Pictures:
        // Either key skips all the remaining pictures, not just the one shown.
        if (keys.confirm || keys.back) {
            if (mode == 5) {
                leave(context);
            } else {
                loadMap(context);
                phase = Map;
            }
            return;
        }
        break;
    case Map:
        updateTally(context, dt, k);
        // updateTally() can end the screen; nothing more may run for it in this frame.
        if (phase == Ended) {
            return;
        }
        break;
    case Credits:
        if (keys.confirm) {
            leave(context);
            return;
        }
        break;
    default:
        // Reached when the phase is Ended in chapter 5 or the credits mode, which the check at the
        // top lets through.
        leave(context);
        return;
    }
    takeShots(context);
    switch (phase) {
    case Pictures:
        updatePictures(context, dt);
        break;
    case Map:
        // The camera holds its start position until the counting is over.
        if (tallyStep == TallyDone) {
            glide(k);
        }
        break;
    case Credits:
        updateCredits(context, k);
        break;
    default:
        break;
    }
}

void StoryState::updatePictures(GameContext& context, float dt) {
    if (fade.step(dt)) {
        typeTimer += dt;
        if (typeTimer > TypeInterval) {
            // Reset to zero rather than reduced by the interval, so at most one character appears
            // per update and the surplus is dropped: with steps of 0.05 s one comes every 0.1 s.
            typeTimer = 0.0f;
            typed = std::min(typed + 1, int(caption(context).size()));
        }
        return;
    }
    // The fade has run out. After the last picture the index equals pictureCount, so the phase
    // must change before caption() or showPicture() uses it.
    ++pictureIndex;
    if (pictureIndex < pictureCount) {
        showPicture(context, pictureIndex);
    } else if (mode == 5) {
        phase = Credits;
        scroll = 500.0f;
    } else {
        loadMap(context);
        phase = Map;
    }
}

std::string StoryState::shotBase() const {
    return mode == CreditsMode ? "credits" : "story" + std::to_string(mode);
}

void StoryState::takeShots(GameContext& context) {
    if (!shotsEnabled()) {
        return;
    }
    const std::string base = shotBase();
    // shotPicture allows one shot per picture, named like "story1_image1".
    if (phase == Pictures && shotPicture != pictureIndex && typed > ShotCaptionLength) {
        shotPicture = pictureIndex;
        context.requestShot(base + "_image" + std::to_string(pictureIndex + 1));
    } else if (phase == Map && !shotMap && tallyStep == TallyDone && slide > 0.0f) {
        shotMap = true;
        context.requestShot(base + "_map");
    } else if (phase == Credits) {
        if (!shotCredits && scroll < -200.0f) {
            shotCredits = true;
            context.requestShot(base + "_credits");
        } else if (shotCredits && !shotLogo && scroll < -(creditsHeight(context) + 140.0f)) {
            shotLogo = true;
            context.requestShot(base + "_logo");
        }
    }
}

void StoryState::render(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    // Background and fog are set on every frame, before the phase adds its own drawing.
    world.clearColorEnabled = true;
    world.clearColor[0] = world.clearColor[1] = world.clearColor[2] = 0.0f;
    world.clearColor[3] = 1.0f;
    world.fogEnabled = false;
    switch (phase) {
    case Pictures:
        // Without a picture only the caption is drawn. The whole caption is wrapped and typed
        // limits what shows, so words do not change lines while it is being typed.
        if (picture != nullptr) {
            world.quads.emplace_back();
            render::squareQuad(world.quads.back(), picture, fade.colour);
        }
        // The caption breaks into lines that stay on the picture.
        world.drawText(fontA, fontA.wrapped(caption(context), -1.0f, render::squareTextWidth(100.0f)), 100.0f,
                       390.0f, -1.0f, 0xFFFFFFA0, 0, typed, false);
        break;
    case Map:
        drawPoints(context);
        break;
    case Credits:
        drawCredits(context);
        break;
    default:
        break;
    }
}

}  // namespace vexa::frontend
