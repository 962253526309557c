// The points tally on the story map: the stage bonus, then the life bonus, counted up at 5,000
// points a second (an extra life for every 300,000 crossed), the map's pulses, and the camera's
// glide once both counts are done.
#include "frontend/story_state.h"

#include "core/base/log.h"
#include "frontend/frontend_common.h"
#include "frontend/text_format.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vexa::frontend {
namespace {

constexpr int PointsPerLife = 300000;
constexpr int LifeBonusPerEnergy = 150;
constexpr float PointsPerSecond = 5000.0f;
constexpr float WaterFrameSeconds = 0.08f;
constexpr float DoneWaitSeconds = 2.0f;
constexpr float SlideEnd = 640.0f;

int playerCount(const GameContext& context) {
    // Bounds the loops over the per-player arrays to four, whatever count the game holds.
    return std::clamp(context.game.playerCount, 0, 4);
}

// Adds a bonus to a player's points, with the extra life it may earn.
void addBonus(GameContext::PlayerSlot& player, int bonus) {
    const int before = player.points;
    player.points += bonus;
    if (StoryState::earnsLife(before, player.points)) {
        ++player.lives;
    }
}

// A step towards a limit, turning at both ends: the flag says which way it goes.
void moveAndTurn(float& value, bool& rising, float by) {
    if (rising) {
        value += by;
        if (value > 1.0f) {
            value = 1.0f;
            rising = false;
        }
    } else {
        value -= by;
        if (value < 0.0f) {
            value = 0.0f;
            rising = true;
        }
    }
}

}  // namespace

bool StoryState::earnsLife(int before, int after) {
    // Integer division gives the multiples reached: 299,000 to 301,000 goes from 0 to 1 and earns
    // a life, 300,000 to 301,000 stays at 1 and does not.
    return after / PointsPerLife > before / PointsPerLife;
}

void StoryState::setUpPoints(GameContext& context) {
    for (int i = 0; i < playerCount(context); ++i) {
        GameContext::PlayerSlot& player = context.game.players[i];
        // The shown figure starts from the old points while the real ones take the bonus at once;
        // the counting that follows is display only, so skipping it loses nothing.
        shownPoints[i] = player.points;
        addBonus(player, stageBonus);
        lifeBonus[i] = player.life * LifeBonusPerEnergy;
    }
    stageBonusLeft = stageBonus;
    tallyStep = CountingStage;
}

void StoryState::finishStageBonus(GameContext& context) {
    for (int i = 0; i < playerCount(context); ++i) {
        GameContext::PlayerSlot& player = context.game.players[i];
        // The shown points are set before the life bonus is added: they land on the total with the
        // stage bonus, and the gap that then opens is the life bonus to count.
        shownPoints[i] = player.points;
        addBonus(player, lifeBonus[i]);
    }
    stageBonusLeft = 0;
    tallyStep = CountingLife;
}

void StoryState::finishTally(GameContext& context) {
    for (int i = 0; i < playerCount(context); ++i) {
        shownPoints[i] = context.game.players[i].points;
        lifeBonus[i] = 0;
    }
    tallyStep = TallyDone;
    if (tallyVoice >= 0 && context.audio != nullptr) {
        context.audio->stopVoice(tallyVoice);
    }
    tallyVoice = -1;
    // This chapter gets state 2 and the next one state 1 with its arrow; mode 5 has no successor,
    // hence the tighter bound below.
    if (mode >= 0 && mode <= 5) {
        chapterState[mode] = 2;
    }
    if (mode >= 0 && mode < 5) {
        chapterState[mode + 1] = 1;
        arrowShown[mode + 1] = true;
    }
}

void StoryState::pulseMaterials(float k) {
    const float h = 0.02f * k;
    float* diffuse = mapMaterials[0].diffuse;
    float& glow = mapMaterials[2].emissive[0];
    if (!materialPulseRising) {
        diffuse[1] -= h;
        diffuse[2] -= h;
        if (diffuse[1] < 0.0f || diffuse[2] < 0.0f) {
            diffuse[1] = diffuse[2] = 0.0f;
            materialPulseRising = 1;
        }
    } else {
        diffuse[1] += h;
        diffuse[2] += h;
        if (diffuse[1] > 1.0f || diffuse[2] > 1.0f) {
            diffuse[1] = diffuse[2] = 1.0f;
            materialPulseRising = 0;
        }
    }
    // The arrow glows while the buildings redden, and already turns in the frame they turn.
    glow = materialPulseRising ? std::max(0.0f, glow - h) : std::min(1.0f, glow + h);
}

void StoryState::updateTally(GameContext& context, float dt, float k) {
    mapClock += dt;
    if (tallyStep == TallyDone) {
        doneClock += dt;
    }
    waterTimer += dt;
    // The remainder is dropped and the frame moves by one at most, so a long dt slows the water
    // instead of skipping frames.
    if (waterTimer >= WaterFrameSeconds) {
        waterTimer = 0.0f;
        waterFrame = (waterFrame + 1) % 13;
    }
    moveAndTurn(pulse, pulseRising, 0.05f * k);
    pulseMaterials(k);

    // The fraction is carried over so that short frames do not lose points: a dt of 0.0125 gives
    // 62.5, counts 62 and keeps 0.5, and the next such frame counts 63.
    const float counted = dt * PointsPerSecond + countCarry;
    const int t = int(counted);
    countCarry = counted - float(t);

    const int players = playerCount(context);
    switch (tallyStep) {
    case CountingStage: {
        bool ended = true;  // no player still below: nothing is left to count
        // The players got the same stage bonus, so their gaps close together and the first one to
        // arrive ends the step. The break may leave later players one step short; finishStageBonus
        // then sets the exact points for everyone.
        for (int i = 0; i < players; ++i) {
            const int points = context.game.players[i].points;
            if (shownPoints[i] < points) {
                shownPoints[i] += t;
                ended = shownPoints[i] >= points;
                if (ended) {
                    break;
                }
            }
        }
        if (ended || keys.confirm) {
            finishStageBonus(context);
        }
        stageBonusLeft = std::max(0, stageBonusLeft - t);
        break;
    }
    case CountingLife: {
        bool below = false;
        for (int i = 0; i < players; ++i) {
            // Life bonuses can differ, so this step lasts until nobody is below. The test precedes
            // the addition, so the end comes one frame after the last arrival, and an overshoot
            // shown in between is corrected by finishTally.
            if (shownPoints[i] < context.game.players[i].points) {
                shownPoints[i] += t;
                below = true;
            }
            if (lifeBonus[i] > 0) {
                lifeBonus[i] = std::max(0, lifeBonus[i] - t);
            }
        }
        // confirm is an edge and one case runs per frame, so a single press skips one count, not
        // both.
        if (!below || keys.confirm) {
            finishTally(context);
        }
        break;
    }
    default: {
        // The slide starts once the two seconds are over and, with k at 1, needs 214 frames to
        // reach 640; autoAdvance leaves only then, while a confirm leaves at once.
        if (doneWait <= DoneWaitSeconds) {
            doneWait += dt;
        } else if (slide < SlideEnd) {
            slide += 3.0f * k;
        }
        promptClock += dt;
        const bool anyKey = continuePrompt && context.input != nullptr && context.input->anyPressed();
        if (keys.confirm || anyKey || (autoAdvance && slide >= SlideEnd)) {
            leave(context);
        }
        break;
    }
    }
}

void StoryState::glide(float k) {
    // Each step covers a share of the distance still left, so the motion slows towards its end:
    // with k at 1 a gap of 100 becomes 98, then 96.04.
    eye.x += (eyeEnd.x - eye.x) / 50.0f * k;
    eye.y += (eyeEnd.y - eye.y) / 50.0f * k;
    eye.z += (eyeEnd.z - eye.z) / 50.0f * k;
    target.x += (targetEnd.x - target.x) / 50.0f * k;
    target.y += (targetEnd.y - target.y) / 50.0f * k;
    target.z += (targetEnd.z - target.z) / 50.0f * k;
}

std::string StoryState::pointsLine(GameContext& context, const std::string& key, int points, int bonus) {
    // A translation is data: one that does not take two numbers plainly is shown as it stands.
    const std::string text = frontendText(context, key);
    const std::string spec = formatSpecField(text);
    if (!spec.empty()) {
        warnFormatOnce(key, fmt::format("a field with a format spec, {}", spec));
        return text;
    }
    try {
        // fmt::runtime puts off the check of the text to this call, where a bad one throws.
        return fmt::format(fmt::runtime(text), points, bonus);
    } catch (const fmt::format_error& error) {
        warnFormatOnce(key, error.what());
        return text;
    }
}

void StoryState::warnFormatOnce(const std::string& key, const std::string& why) {
    // Remembered by key, not by reason, so a line built again and again warns a single time.
    if (std::find(warnedFormats_.begin(), warnedFormats_.end(), key) == warnedFormats_.end()) {
        warnedFormats_.push_back(key);
        logWarn("story: the text of {} does not take two numbers ({}); it is shown as it stands", key, why);
    }
}

}  // namespace vexa::frontend
