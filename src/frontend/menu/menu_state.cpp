/*
 * Runs the menu's frame loop and page machine, from setting up resources on entry to releasing the
 * selection scene on exit. Each update first advances the set's motions, then lets either the
 * update offer or the current page act on the keys, and last works out which rows to show and how
 * strongly. Pages start motions and mark a transition as pending; until both are over, busy()
 * keeps input from the page code. The same page code can also be driven by a list of commands,
 * which plays the motions out at once instead of over frames.
 */
#include "frontend/menu/menu_state.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/math/angles.h"
#include "core/settings/settings.h"
#include "core/timing/perf_counter.h"
#include "frontend/frontend_common.h"
#include "frontend/frontend_music.h"
#include "frontend/hero_selection.h"
#include "frontend/selection/stage_backdrop.h"
#include "frontend/user_bindings.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace vexa::frontend {
namespace {

constexpr int kSettleLimit = 5000;  // reference steps a command batch waits for the set at most

// Difficulty, lives and credits are clamped once per run of the program: a hidden code may leave
// values above the usual range in the settings file, which last only until the next start.
bool settingsClamped = false;

// Fallback values in the order name, power, speed, technique. The index is the one used for
// kSelectableHeroes, so both tables must keep the same hero order.
const HeroTraits kBuiltInTraits[kSelectableHeroCount] = {
    {"MAX", 2, 3, 3}, {"ALFRED", 4, 1, 3}, {"BRUCE", 3, 3, 2}, {"LISA", 1, 4, 3}};

// Moves value toward target by at most step, landing on it when within reach.
float approach(float value, float target, float step) {
    if (std::abs(target - value) <= step) {
        return target;
    }
    return value + (target > value ? step : -step);
}

// A colour drift between 0.5 and 1 whose rate flips at either end.
void drift(float& value, float& rate, float k) {
    // The value is pinned to the end before the rate flips, so a large k cannot carry it out of
    // range. At k = 1, a rate of 0.001 crosses the 0.5 span in about 500 steps and 0.0015 in about
    // 334, which keeps red and green out of step.
    if (rate > 0.0f) {
        value += rate * k;
        if (value >= 1.0f) {
            value = 1.0f;
            rate = -rate;
        }
    } else {
        value += rate * k;
        if (value <= 0.5f) {
            value = 0.5f;
            rate = -rate;
        }
    }
}

}  // namespace

HeroTraits readHeroTraits(GameContext& context, int hero) {
    // hero indexes the tables unchecked, so it must lie in 0..kSelectableHeroCount - 1. Each early
    // return below hands back these values untouched.
    HeroTraits traits = kBuiltInTraits[hero];
    if (context.assets == nullptr) {
        return traits;
    }
    const std::string file = fmt::format("raw/characters/{}.raw.json", kSelectableHeroes[hero].displayName);
    std::ifstream in(context.assets->gameDataPath(file), std::ios::binary);
    if (!in) {
        return traits;
    }
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object,
    // so the next test catches it along with a wrong layout.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (!root.is_object() || !root.contains("traits") || !root["traits"].is_object()) {
        return traits;
    }
    const nlohmann::json& t = root["traits"];
    if (t.contains("name") && t["name"].is_string()) traits.name = t["name"].get<std::string>();
    // Keys are taken one by one: a missing key or a non-integer such as 2.5 keeps the built-in
    // number without spoiling the others.
    const auto number = [&](const char* key, int& out) {
        if (t.contains(key) && t[key].is_number_integer()) out = t[key].get<int>();
    };
    number("power", traits.power);
    number("speed", traits.speed);
    number("technique", traits.technique);
    // Each point is one star drawn a frame: more than fit run over the next hero's column.
    bool clamped = false;
    // A file with power 7 and speed -1 ends up with 4 and 0 stars.
    for (int* value : {&traits.power, &traits.speed, &traits.technique}) {
        const int kept = std::clamp(*value, 0, kMaxTraitStars);
        clamped = clamped || kept != *value;
        *value = kept;
    }
    if (clamped) {
        logWarn("menu: the traits of {} in {} are held to 0..{} stars", kSelectableHeroes[hero].displayName, file,
                kMaxTraitStars);
    }
    return traits;
}

MenuState::MenuState(int mode) : mode(mode) {}

MenuState::~MenuState() = default;

void MenuState::enter(GameContext& context) {
    loadUserBindings(context);
    // The flag is set only when settings exist, so an entry without them leaves the clamp to a
    // later one. Only upper ends are held here: a difficulty of 5 becomes 2, while 1 stays.
    if (!settingsClamped && context.settings != nullptr) {
        settingsClamped = true;
        Settings& s = *context.settings;
        s.difficulty = std::min(s.difficulty, 2);
        s.lives = std::min(s.lives, 4);
        s.credits = std::min(s.credits, 3);
    }
    loadResources(context);

    offerAlpha = 0.0f;
    menuClock = 0.0f;
    offerChoice = 0;
    cursor = 0;
    controlsPlayer = 0;
    cameraLift = 0.0f;
    mouthTimer = 0.0f;
    transitionPending = false;
    backFromSelection = false;
    playerCount = 0;
    std::fill(std::begin(heroLocked), std::end(heroLocked), uint8_t(0));
    rowsAlpha = 1.0f;
    for (int i = 0; i < 4; ++i) playerBlink[i] = 0.475f * float(i);
    for (int i = 0; i < kSelectableHeroCount; ++i) heroTraits[i] = readHeroTraits(context, i);

    // Current and target values are set together, so the light does not glide in from where an
    // earlier visit left it.
    lightIntensity = lightIntensityTarget = 1.0f;
    spotAngle = spotAngleTarget = kPi / 18.0f;
    // Must be known before the scene is loaded below, since it decides whether the gauge is loaded
    // too.
    gaugeLayout = context.optionPanels;
    dimmer = 1.0f;
    // The per-player arrays have four entries, so the limit may not exceed that.
    maxPlayers = std::clamp(context.maxPlayers, 1, 4);
    blockedHighlight = 0.0f;
    noticeAlpha = 0.0f;

    if (context.audio != nullptr && context.assets != nullptr) {
        selectSound = context.audio->loadSound(context.assets->soundPath("hosel1.wav"));
        moveSound = context.audio->loadSound(context.assets->soundPath("hosel2.wav"));
    }
    if (context.assets != nullptr && context.textures != nullptr) {
        scene.load(context);
        if (gaugeLayout) gauge.load(context);
    }
    for (int i = 0; i < kSelectableHeroCount; ++i) {
        if (context.assets != nullptr) skins[i].collect(*context.assets, kSelectableHeroes[i].name);
    }
    // Every player starts with each hero's own picture name, the hero's id plus ".bmp".
    for (int p = 0; p < 4; ++p) {
        for (int h = 0; h < kSelectableHeroCount; ++h) skinNames[p][h] = std::string(heroIds[h]) + ".bmp";
    }

    if (context.renderWorld != nullptr) {
        context.renderWorld->preloadMaterials.clear();
        context.renderWorld->preloadPrimitives.clear();
    }
    // Emptied before being filled again; otherwise each new entry to the menu would add the
    // gauge's materials and primitives once more.
    preload.materials.clear();
    preload.primitives.clear();
    preloadPreviews.clear();
    selection.warmStep = 0;
    selection.warmFrames = 0;
    loadSelectionScene(*this, context);
    if (gauge.model) {
        for (const auto& material : gauge.model->materials) preload.materials.push_back(*material);
        for (const scene::Mesh& mesh : gauge.model->meshes) {
            // Primitives are listed by address, so the gauge model's meshes must stay in place for
            // as long as this list is used.
            for (const scene::Primitive& primitive : mesh.primitives) preload.primitives.push_back(&primitive);
        }
    }
    // From here update() runs one warming step a frame while the flag is set. In mode 0 it also
    // makes busy() hold back input.
    warming = true;
    warmProgress = 0.0f;
    warmLongestMs = 0.0;
    warmStart = perfCounter();

    panelsTexture = frontendTexture(context, "panels1.tga");
    initPanelsFont(panelsFont, panelsTexture);
    // All three start equal, so the first frame has no earlier page to fade from.
    page = previousPage = shownPage = TitlePage;
    actionLatch = true;

    const bool musicOn = context.audio != nullptr && context.audio->musicPlaying();
    // Mode 0 starts the track in any case; other modes leave music that is already playing alone.
    if (mode == 0 || !musicOn) playFrontendMusic(context, "Optiongate.mp3", true);
    if (context.renderWorld != nullptr) context.renderWorld->ambient = {0, 0, 0};
    codes.reset();
    // Keys and buttons already held count only once released and pressed again.
    keys = MenuKeys{};
    keys.latch();
    if (mode == 0) {
        script.load("VEXA_FRONTEND_SCRIPT");
    } else {
        // Other modes replay these inputs from the title page, so the menu opens further in with
        // the set already at rest.
        runCommands(context, {"any", "down", "down", "enter", "down", "enter", "down"});
    }
}

void MenuState::loadResources(GameContext& context) {
    atlas = frontendTexture(context, "omisc.tga");
    const float scales[4] = {1.0f, 1.5f, 1.8f, 0.7f};
    // The four fonts share one atlas and letter set and differ only in scale.
    for (int i = 0; i < 4; ++i) {
        fonts[i].init(atlas, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.*0123456789'", scales[i], scales[i], 1.0f, 1.0f, 19.0f, 16.0f,
                      256.0f, 256.0f);
    }
    hasUpdateFont = context.updater != nullptr;
    if (hasUpdateFont) initTextFont(updateFont, frontendTexture(context, "text1.tga"), 0.85f);
    cornerLogo = context.menuPicture.empty() ? nullptr : frontendTexture(context, context.menuPicture);
}

void MenuState::exit(GameContext& context) {
    if (context.audio != nullptr) context.audio->stopMusic();
    previews.clear();
    // The render world is reached through the context and does not go away with the menu's
    // members, so its lists have to be emptied explicitly.
    if (context.renderWorld != nullptr) {
        context.renderWorld->preloadMaterials.clear();
        context.renderWorld->preloadPrimitives.clear();
    }
    preloadPreviews.clear();
    releaseSelectionScene(*this);
}

bool MenuState::busy() const {
    // Warming blocks input only in mode 0; in other modes it goes on behind a menu that can
    // already be used.
    return transitionPending || scene.tweens.busy() || (mode == 0 && warming);
}

void MenuState::update(GameContext& context, float dt, float k) {
    // Motions advance before busy() is asked, so a motion that ends in this step no longer counts
    // as running in the same frame.
    scene.tweens.step(k);
    scene.knobs.step(k);
    const bool lifted = page == HeroSelectionPage || page == LastWordsPage;
    // The lift takes 50 steps at k = 1 in either direction and reverses from wherever it is when
    // the page changes midway.
    cameraLift = lifted ? std::min(1.0f, cameraLift + 0.02f * k) : std::max(0.0f, cameraLift - 0.02f * k);
    stepLight(k);
    if (warming) warmStep(*this, context);
    if (backdropShown()) {
        const Mat4& placement = selection.placement;
        // Eye and target are given in the selection's own space and carried over by its placement,
        // so the backdrop is seen from the matching spot. The eye's height goes from 1.5 to 2.5
        // with the lift while the target stays put.
        selection.backdrop->setCamera(placement.transformPoint({0.0f, 1.5f + cameraLift, -4.5f}),
                                      placement.transformPoint({0.0f, 1.15f, 0.0f}));
        selection.backdrop->update(dt);
    }
    if (busy()) {
        // Page code does not run while busy, so the heroes are animated here; otherwise they would
        // freeze on the way into or out of the selection.
        if (page == HeroSelectionPage || (page == PlayersPage && backFromSelection)) {
            for (auto& preview : previews) preview->update(dt);
        }
    } else {
        readKeys(context);
        // Sounds come before the page code because they depend on the page the key was pressed on,
        // which that code may change.
        if (!commandBatch) playSounds(context);
        if (context.updater != nullptr && page == MainPage && offerShowing(context)) {
            handleUpdateOffer(context);
        } else {
            dispatchPage(context, dt);
        }
    }
    // Runs after the page code, so a transition started in this frame already affects which rows
    // are drawn.
    chooseShownRows();
    fadeRows(dt, k);
    updateGaugeRows(context, dt);
    if (context.demo.demo) updateDemoNotices(context, dt);
    const bool still = !transitionPending && !scene.tweens.busy();
    // Fades in over a quarter of a second but drops to 0 at once when the offer is hidden, the
    // page changes or the set moves.
    offerAlpha = page == MainPage && still && offerShowing(context) ? std::min(1.0f, offerAlpha + 4.0f * dt) : 0.0f;
    menuClock += dt;
    if (gaugeLayout) {
        // The comparison covers pages 10 to 16; page 9 lies below it and stays bright. Going from
        // 1.0 to 0.3 takes 24 steps at k = 1.
        const bool dim = page == ControlListPage || page >= GameOptionsPage || offerAlpha > 0.0f;
        dimmer = approach(dimmer, dim ? 0.3f : 1.0f, 0.03f * k);
    }
}

void MenuState::stepLight(float k) {
    drift(tintRed, tintRedRate, k);
    drift(tintGreen, tintGreenRate, k);
    // At k = 1 the steps overshoot the narrow band, giving a quick flicker: 0.007, -0.005, -0.007,
    // 0.005, 0.007 and so on.
    wobble += 0.012f * k * float(wobbleDirection);
    if (wobble > 0.007f || wobble < -0.007f) {
        wobble = std::clamp(wobble, -0.007f, 0.007f);
        wobbleDirection = -wobbleDirection;
    }
    // The wobble is added to the target only for this step and never stored in it, so the flicker
    // cannot make the light wander off.
    lightIntensity = approach(lightIntensity, lightIntensityTarget + wobble, 0.01f * k);
    spotAngle = approach(spotAngle, spotAngleTarget + wobble, 0.01f * k);
}

void MenuState::readKeys(GameContext& context) {
    if (context.input == nullptr) {
        const std::string action = script.next();
        if (!action.empty()) keys.apply(action);
        if (action == "any") actionLatch = false;
        return;
    }
    const std::string action = stepMenuKeys(keys, script, *context.input, page != HeroSelectionPage);
    if (action == "any") actionLatch = false;
}

void MenuState::play(GameContext& context, int sound) const {
    // Sound ids start at -1, so a menu entered without audio or assets stays silent here.
    if (sound >= 0 && context.audio != nullptr) context.audio->play(sound, 0, 0, 0, false);
}

void MenuState::playSounds(GameContext& context) {
    for (int p = 0; p < 4; ++p) {
        if (keys.playerRight[p] || keys.playerLeft[p]) play(context, moveSound);
    }
    // On the main page a back key sounds only when it came from escape.
    const bool back = keys.back && (page != MainPage || keys.escape);
    if (keys.confirm || back) play(context, selectSound);
    if (keys.up || keys.down) play(context, moveSound);
}

void MenuState::chooseShownRows() {
    const bool moving = scene.tweens.busy();
    // While a pending transition still moves, the old page's rows remain. Once the motion is over,
    // the new page is shown and the pending mark cleared, so busy() can let input through from the
    // next update on.
    if (transitionPending || moving) {
        rowBlend = 3;
        shownPage = transitionPending && moving ? previousPage : page;
        if (!moving) transitionPending = false;
    } else {
        rowBlend = 0;
        shownPage = page;
    }
}

void MenuState::fadeRows(float dt, float k) {
    blinkTimer += dt;
    // Time counts double in the second half, so a blink cycle has about 0.5 s in its first half
    // and 0.25 s in its second.
    if (blinkTimer >= 0.5f) blinkTimer += dt;
    if (blinkTimer > 1.0f) blinkTimer = 0.0f;
    for (int i = 0; i < std::min(playerCount, 4); ++i) {
        playerBlink[i] += dt;
        if (playerBlink[i] >= 0.5f) playerBlink[i] = 0.0f;
    }
    // At k = 1 rows fade out in 5 steps while the set moves and return in 10 once it rests.
    rowsAlpha = scene.tweens.busy() ? std::max(0.0f, rowsAlpha - 0.2f * k) : std::min(1.0f, rowsAlpha + 0.1f * k);
}

void MenuState::dispatchPage(GameContext& context, float dt) {
    switch (page) {
    case TitlePage:
        titlePage(context);
        break;
    case MainPage:
        mainPage(context);
        break;
    case GameTypePage:
        gameTypePage(context);
        break;
    case HeroSelectionPage:
        updateHeroSelection(*this, context, dt);
        break;
    case PlayersPage:
        playersPage(context);
        break;
    case NewGamePage:
        newGame(context);
        break;
    case LastWordsPage:
        mouthTimer += dt;
        // Only the page number changes here; newGame() runs on the next dispatch.
        if (mouthTimer > 1.5f) page = NewGamePage;
        for (auto& preview : previews) preview->update(dt);
        break;
    case NetworkPage:
        networkPage(context);
        break;
    default:
        optionsPages(context);
        break;
    }
}

void MenuState::settle(int limit) {
    // Steps at a fixed size, independent of frame time. The limit ends the loop even if a motion
    // never finishes, in which case the transition may still be pending afterwards.
    for (int i = 0; i < limit && (scene.tweens.busy() || transitionPending); ++i) {
        scene.tweens.step(1.0f);
        scene.knobs.step(1.0f);
        if (!scene.tweens.busy()) transitionPending = false;
    }
}

void MenuState::runCommands(GameContext& context, const std::vector<std::string>& commands) {
    commandBatch = true;
    for (const std::string& command : commands) {
        // Page code expects a set at rest, as update() ensures with busy(), so the previous
        // command's motions are played out first.
        settle(kSettleLimit);
        // Fresh keys for each command keep the previous press from acting again.
        keys = MenuKeys{};
        if (command == "any") actionLatch = false;
        keys.apply(command);
        dispatchPage(context, 0.0f);
        scene.tweens.step(1.0f);
    }
    settle(kSettleLimit);
    // settle() moves neither the light nor the row fade, so both are put straight at their end
    // values. The pending mark is cleared too, in case the limit ran out.
    lightIntensity = lightIntensityTarget;
    spotAngle = spotAngleTarget;
    transitionPending = false;
    rowsAlpha = 1.0f;
    keys = MenuKeys{};
    commandBatch = false;
}

void MenuState::setLight(float intensity, float cone) {
    // Only the targets change; stepLight() closes in by 0.01 a step, so going from 1.0 to 1.5
    // takes about 50 steps at k = 1.
    lightIntensityTarget = intensity;
    spotAngleTarget = cone;
}

void MenuState::swingIn(int bar) {
    scene.tweens.turnToUniform(bar, 0, 0, kPi / 2, 0.02f, true, false, false, false);
}

void MenuState::swingOut(int bar, float angle) {
    scene.tweens.turnTo(bar, 0, 0, angle, 0.09f, 0.0f, 0.02f, false, true, true, false);
}

void MenuState::turnBar(int bar, float angle) {
    scene.tweens.turnBy(bar, angle, 0, 0, 0.09f);
}

int MenuState::stepCursor(int last) {
    // Up wins when both keys are set. With last = 3, up from row 0 goes to 3 and down from 3 goes
    // to 0.
    if (keys.up) {
        cursor = cursor == 0 ? last : cursor - 1;
        return -1;
    }
    if (keys.down) {
        cursor = cursor == last ? 0 : cursor + 1;
        return 1;
    }
    return 0;
}

void MenuState::turnCarousel(int bar, int faces) {
    const int step = stepCursor(faces - 1);
    // The bar turns by one face for each cursor step, wrap-around included, since the faces close
    // a full circle. With 4 faces that is a quarter turn, with 6 a sixth.
    if (step != 0) turnBar(bar, float(step) * 2.0f * kPi / float(faces));
}

void MenuState::openDoors(bool all) {
    TweenTable& t = scene.tweens;
    t.moveUniform(DoorTopObject, MoveUp, 0.02f, false, true, -1);
    t.moveUniform(DoorBottomObject, MoveDown, 0.02f, false, true, -1);
    t.moveUniform(TitleObject, MoveUp, 0.03f, false, true, -1);
    // Without all, the side doors are only shown and no motion is started on them.
    if (all) {
        t.moveUniform(DoorRightObject, MovePlusX, 0.02f, true, true, -1);
        t.moveUniform(DoorLeftObject, MoveMinusX, 0.02f, true, true, -1);
    } else {
        t.show(DoorRightObject);
        t.show(DoorLeftObject);
    }
}

// Sends the top and bottom doors and the title back the opposite way to openDoors(). It marks the
// transition but leaves page and previousPage alone, so the caller has to set them for the right
// rows to fade.
void MenuState::returnToCarousel(int bar, float titleSpeed) {
    TweenTable& t = scene.tweens;
    t.moveUniform(DoorTopObject, MoveDown, 0.02f, true, false, DoorRightObject);
    t.moveUniform(DoorBottomObject, MoveUp, 0.02f, true, false, DoorLeftObject);
    t.move(TitleObject, MoveDown, 0.0f, titleSpeed, 0.003f, true, false, -1);
    cursor = 0;
    transitionPending = true;
    swingIn(bar);
    setLight(1.5f, kPi / 10.0f);
}

void MenuState::saveAndApply(GameContext& context) {
    // Saving and applying are independent: either is skipped when its part of the context is
    // absent.
    if (context.settings != nullptr) context.settings->save(context.settingsPath);
    if (context.applySettings) context.applySettings();
}

}  // namespace vexa::frontend
