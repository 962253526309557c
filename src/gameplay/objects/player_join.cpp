/*
 * Steps each player slot through countdown, hero selection and confirm, and lets a new player
 * enter at the selection. update first turns the controls into single presses, then serves the
 * players out of lives, and lastly tries a drop-in; a confirm ends the step at once, so one hero
 * at most is reported per step. The arrays here share their index with world.players, and slots at
 * or past playerCount are free. init must run before the first update of a stage.
 */
#include "gameplay/objects/player_join.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/heroes/hero_names.h"
#include "gameplay/objects/stage_hud.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace vexa::gameplay {
namespace {

constexpr float kContinueSeconds = 9.0f;
constexpr float kNavigationStep = 0.4f;

// Any of the four action buttons counts as start.
bool startDown(const PlayerInput& in) { return in.superBlow || in.punch || in.kick || in.jump; }

int heroIndex(const std::string& name) {
    for (int i = 0; i < kHeroNameCount; ++i) {
        if (name == heroNames[i]) {
            return i;
        }
    }
    return 0;
}

// A selecting player's own slot has its hero name cleared, so it cannot block its own choice.
bool nameInUse(const StageWorld& world, const std::string& name) {
    for (int j = 0; j < world.playerCount && j < 4; ++j) {
        if (world.players[j].hero == name) {
            return true;
        }
    }
    return false;
}

int settingsLives(const StageWorld& world) {
    return world.context && world.context->settings ? world.context->settings->lives : Settings{}.lives;
}

}  // namespace

const char* heroName(int index) { return index >= 0 && index < kHeroNameCount ? heroNames[index] : heroNames[0]; }

const PlayerInput& stagePlayerInput(const StageWorld& world, int player) {
    // Static because a reference to it is returned.
    static const PlayerInput none;
    if (player < 0 || player > 3) {
        return none;
    }
    if (world.playerInputs[player]) {
        return *world.playerInputs[player];
    }
    if (world.context && world.context->input) {
        return world.context->input->playerInputs[player];
    }
    return none;
}

void PlayerJoin::init(int limit) {
    std::fill(std::begin(heroChoice), std::end(heroChoice), 0);
    std::fill(std::begin(countdown), std::end(countdown), 0.0f);
    std::fill(std::begin(selecting), std::end(selecting), false);
    std::fill(std::begin(startPressed), std::end(startPressed), false);
    std::fill(std::begin(startHeld), std::end(startHeld), false);
    // savedSlots needs no clearing: it is read only where droppedIn is set, and dropIn fills it
    // first.
    std::fill(std::begin(droppedIn), std::end(droppedIn), false);
    navTimer = 0.0f;
    selectionOpen = false;
    maxPlayers = std::clamp(limit, 0, 4);
}

// Reports a press only in the step where the buttons go from up to down. Held for three steps,
// start gives true, false, false, so the press that opens a selection cannot also confirm it. All
// four players are read because dropIn looks at the slot just past playerCount.
void PlayerJoin::readStartButtons(const StageWorld& world) {
    for (int i = 0; i < 4; ++i) {
        const bool pressed = startDown(stagePlayerInput(world, i));
        if (!startHeld[i]) {
            startPressed[i] = pressed;
            startHeld[i] = pressed;
        } else {
            startPressed[i] = false;
            startHeld[i] = pressed;
        }
    }
}

bool PlayerJoin::anySelecting(const StageWorld& world) const {
    for (int j = 0; j < world.playerCount && j < 4; ++j) {
        if (selecting[j]) {
            return true;
        }
    }
    return false;
}

bool PlayerJoin::stepContinue(StageWorld& world, int i, int& result, int& outPlayer) {
    PlayerSlot& slot = world.players[i];
    if (!selecting[i]) {
        // A countdown at its limit means the chance has passed.
        if (countdown[i] >= kContinueSeconds) {
            return false;
        }
        countdown[i] += world.worldDt;
        if (countdown[i] >= kContinueSeconds) {
            // Running out forfeits all remaining credits, which keeps update from serving this
            // slot again.
            slot.credits = 0;  // the player is out
            return false;
        }
        selectionOpen = true;
        if (startPressed[i]) {
            selecting[i] = true;
            // Reset so that the next time this player runs out of lives the full 9 seconds are
            // offered.
            countdown[i] = 0.0f;
            slot.active = false;
            // The old hero is the starting choice, so its index must be read before the name is
            // cleared.
            heroChoice[i] = heroIndex(slot.hero);
            slot.hero.clear();
        }
        return false;
    }
    if (startPressed[i]) {
        const std::string chosen = heroName(heroChoice[i]);
        if (nameInUse(world, chosen)) {
            return false;  // another player has that hero
        }
        selecting[i] = false;
        droppedIn[i] = false;
        slot.credits -= 1;
        slot.hero = chosen;
        // update returns right after a confirm, so the other players' selections have to be
        // counted here.
        selectionOpen = selectionOpen || anySelecting(world);
        slot.lives = settingsLives(world);
        outPlayer = i;
        logInfo("player {} continues as {} ({} credits left)", i + 1, chosen, slot.credits);
        // Shifted by one because update's 0 means game over.
        result = heroChoice[i] + 1;
        return true;
    }
    // Limits up and down to one step per pause while a button is held. The timer is shared, so a
    // step by one player holds back the others too; confirming, handled above, does not wait for
    // it.
    if (navTimer <= kNavigationStep) {
        navTimer += world.worldDt;
        return false;
    }
    const PlayerInput& in = stagePlayerInput(world, i);
    if (in.up) {
        heroChoice[i] = (heroChoice[i] + 1) % 4;
        navTimer = 0.0f;
    } else if (in.down) {
        // Adding 3 modulo 4 steps back by one without going negative: 0 becomes 3.
        heroChoice[i] = (heroChoice[i] + 3) % 4;
        navTimer = 0.0f;
    }
    return false;
}

void PlayerJoin::dropIn(StageWorld& world) {
    const int c = world.playerCount;
    // The bounds are tested first because c indexes the arrays in the later conditions.
    if (c < 0 || c >= maxPlayers || c >= 4 || !startPressed[c] || world.players[c].credits <= 0) {
        return;
    }
    // The new player takes the position of the first one still selecting, else that of the first
    // hero's pelvis.
    const Vec3* at = nullptr;
    for (int j = 0; j < c && !at; ++j) {
        if (selecting[j]) {
            at = &world.players[j].position;
        }
    }
    if (!at && !world.heroes.empty()) {
        at = &world.heroes.front()->pelvisPosition;
    }
    if (!at) {
        return;  // nowhere to join yet
    }
    PlayerSlot& slot = world.players[c];
    slot.position = *at;
    // Saved before the name is cleared and the credit is lent, so a cancel gives back the slot's
    // real credits.
    savedSlots[c] = slot;
    droppedIn[c] = true;
    selecting[c] = true;
    selectionOpen = true;
    countdown[c] = 0.0f;
    slot.hero.clear();
    slot.credits += 1;  // lent until the confirm spends it
    // Zero lives with a credit is what makes update pass the slot to stepContinue from the next
    // step on.
    slot.lives = 0;
    world.playerCount = c + 1;
    logInfo("player {} drops in", c + 1);
}

int PlayerJoin::update(StageWorld& world, int heroCount, int& outPlayer) {
    readStartButtons(world);
    selectionOpen = false;
    const int players = std::clamp(world.playerCount, 0, 4);
    // With no hero left the game goes on only while some player has a credit to continue with.
    if (heroCount == 0) {
        if (players == 0) {
            return 0;
        }
        bool anyCredit = false;
        for (int j = 0; j < players; ++j) {
            anyCredit = anyCredit || world.players[j].credits > 0;
        }
        if (!anyCredit) {
            selectionOpen = anySelecting(world);
            return 0;
        }
    }
    for (int i = 0; i < players; ++i) {
        const PlayerSlot& slot = world.players[i];
        int result = -1;
        if (slot.lives <= 0 && slot.credits > 0 && stepContinue(world, i, result, outPlayer)) {
            return result;
        }
    }
    dropIn(world);
    // A CONTINUE countdown keeps the selection open too: the stage waits for the player.
    selectionOpen = selectionOpen || anySelecting(world);
    return -1;
}

bool PlayerJoin::dropInPending() const {
    for (int i = 0; i < 4; ++i) {
        if (selecting[i] && droppedIn[i]) {
            return true;
        }
    }
    return false;
}

bool PlayerJoin::cancelByEsc(StageWorld& world) {
    bool undone = false;
    // From last to first so that the count can shrink repeatedly: with slots 2 and 3 pending out
    // of 4, it goes to 3 and then 2. In the other order slot 2 would not be the last one and would
    // be put out of the game.
    for (int i = 3; i >= 0; --i) {
        if (!selecting[i] || !droppedIn[i]) {
            continue;
        }
        undone = true;
        selecting[i] = false;
        droppedIn[i] = false;
        countdown[i] = 0.0f;
        world.players[i] = savedSlots[i];
        if (i == world.playerCount - 1) {
            world.playerCount -= 1;
            logInfo("player {} cancels the drop-in (ESC)", i + 1);
        } else {
            // A later player still occupies a higher slot, so this one cannot be removed. No
            // lives, no credits and a finished countdown make update skip it and draw show nothing
            // for it.
            world.players[i].lives = 0;
            world.players[i].credits = 0;
            countdown[i] = kContinueSeconds;
            logInfo("player {} cancels the drop-in (ESC), out of the game", i + 1);
        }
    }
    selectionOpen = anySelecting(world);
    return undone;
}

void PlayerJoin::draw(render::RenderWorld& out, const StageWorld& world, StageHud& hud,
                      gl::Texture* const portraits[4]) const {
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    for (int i = 0; i < world.playerCount && i < 4; ++i) {
        const float x = 160.0f * float(i) + 10.0f;
        // Marks where this player's quads begin, for the layering call below.
        const size_t first = out.quads.size();
        const PlayerSlot& slot = world.players[i];
        if (selecting[i]) {
            const int choice = std::clamp(heroChoice[i], 0, 3);
            hud.drawPortrait(out, portraits[choice], i);
            std::string name = heroName(choice);
            for (char& c : name) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            hud.drawText(out, name, x, 50.0f, 0, kWhite, 1);
        } else if (countdown[i] > 0.0f && countdown[i] < kContinueSeconds && slot.lives < 1 && slot.credits >= 0) {
            // Whole seconds left, rounded down: 0.5 s in it shows 8, and during the last second 0.
            const int left = static_cast<int>(std::trunc(kContinueSeconds - countdown[i]));
            hud.drawText(out, fmt::format("CONTINUE? {}", left), x, 50.0f, 0, kWhite, 1);
        }
        layerHudQuads(out, first, i);
    }
}

}  // namespace vexa::gameplay
