// The options bar and the option pages behind the doors: game options with their hidden codes,
// graphics with the video mode list and the edition's own options, and the music volume. Every
// change is saved and applied at once; the values show on knobs or, in the gauge layout, as text
// beside a gauge per row.
#include "frontend/menu/menu_state.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/math/angles.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "core/window/window.h"
#include "frontend/frontend_music.h"
#include "io/audio/audio.h"
#include "render/draw_2d.h"
#include "state/game_context.h"
#include "update/updater.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace vexa::frontend {
namespace {

constexpr float kKnobX = 1.0f;
constexpr float kKnobZ = -1.15f;
// One height per knob, in row order; the knobs stand 0.4 apart.
const float kGameKnobY[4] = {2.2f, 1.8f, 1.4f, 1.0f};
// Six knobs for graphics rows 3 to 8, so a row's knob is at row - 3.
const float kGraphicsKnobY[6] = {1.99f, 1.66f, 1.33f, 1.0f, 0.67f, 0.34f};
constexpr float kMusicKnobY = 2.1f;

// Steps through first to last, both included, and starts over at first. With the range 1 to 4, 3
// gives 4 and 4 gives 1; a value outside the range, such as the 9 lives set by a code, also gives
// 1.
int wrapStep(int value, int first, int last) {
    return value >= last || value < first ? first : value + 1;
}

// 1.12 is the same stop the needle's spring has in updateGaugeRows. The hidden codes go past a
// gauge's scale: 9 lives would be 8 / 3, about 2.67, and is held at 1.12.
float clampGauge(float v) {
    return std::clamp(v, 0.0f, 1.12f);
}

// The list of edition options may be absent, which counts as none.
int extraCount(const GameContext& context) {
    return context.graphicsOptions != nullptr ? int(context.graphicsOptions->size()) : 0;
}

}  // namespace

// --- Values ---------------------------------------------------------------------------------

float MenuState::knobAngle(GameContext& context, int pageType, int row) {
    // Scales a setting so that its highest ordinary value stands at half a turn. The row is the
    // page's own row number, so graphics knobs begin at row 3; a page type other than the two
    // tested is taken as music.
    const Settings& s = *context.settings;
    if (pageType == GameOptionsPage) {
        switch (row) {
        case 0: return float(s.difficulty) * kPi / 2.0f;
        // Lives run from 1 to 4 and are not shifted to start at 0, so the knob goes from 45 to 180
        // degrees.
        case 1: return float(s.lives) * kPi / 4.0f;
        case 2: return float(s.credits) * kPi / 3.0f;
        case 3: return float(s.violence) * kPi / 3.0f;
        default: return 0.0f;
        }
    }
    if (pageType == GraphicsPage) {
        switch (row) {
        // With a detail option present, row 3 stands for that option's choice and not for the
        // texture setting.
        case 3: return context.detailOption != nullptr ? extraOptionFraction(context) * kPi : float(s.textureDetail) * kPi;
        case 4: return float(s.atmosphereDetail) * kPi / 4.0f;
        case 5: return float(s.lightsDetail) * kPi / 2.0f;
        case 6: return float(s.shadowsDetail) * kPi;
        // Brightness runs from -20000 to 20000; the shift makes 0 the middle, 90 degrees.
        case 7: return (s.brightness + 20000.0f) / 40000.0f * kPi;
        case 8: return (s.contrast - 0.5f) * kPi;
        default: return 0.0f;
        }
    }
    return float(s.musicVolume) / 10.0f * kPi;
}

float MenuState::gaugeValue(GameContext& context, int row) const {
    const Settings& s = *context.settings;
    float v = 0.0f;
    if (gaugePage == GameOptionsPage) {
        // Lives and credits start at 1, so 1 is taken off to let the needle begin at 0: 3 lives
        // give 2 / 3. Difficulty starts at 0 and needs no shift.
        const float values[4] = {float(s.difficulty) * 0.5f, float(s.lives - 1) / 3.0f, float(s.credits - 1) * 0.5f,
                                 float(s.violence) / 3.0f};
        v = row >= 0 && row < 4 ? values[row] : 0.0f;
    } else if (gaugePage == GraphicsPage) {
        switch (row) {
        case 3: v = float(s.textureDetail); break;
        case 4: v = float(s.atmosphereDetail) * 0.25f; break;
        case 5: v = float(s.lightsDetail) * 0.5f; break;
        case 6: v = float(s.shadowsDetail); break;
        case 7: v = (s.brightness + 20000.0f) / 40000.0f; break;
        // Contrast runs from 0.5 to 1.5, a span of 1, so taking off the start is enough.
        case 8: v = s.contrast - 0.5f; break;
        default: break;
        }
    } else if (gaugePage == MusicPage) {
        v = float(s.musicVolume) / 10.0f;
    }
    return clampGauge(v);
}

float MenuState::extraOptionFraction(GameContext& context) {
    // Gives the current choice's place in the list as a fraction: the second of three is 1 / 2.
    // The list is refilled into optionChoices, which other option methods share, so a caller must
    // not count on its former contents.
    const AppConfig::GraphicsOption* option = context.detailOption;
    if (option == nullptr || !option->choices) return 0.0f;
    optionChoices.clear();
    option->choices(optionChoices, context);
    // A single choice would make the divisor below 0.
    if (optionChoices.size() < 2) return 0.0f;
    const int current = option->current ? option->current(context) : 0;
    return std::clamp(float(current) / float(optionChoices.size() - 1), 0.0f, 1.0f);
}

std::string MenuState::detailLabel(GameContext& context, int value, int count) {
    static const char* const two[] = {"menu.level_low", "menu.level_high"};
    static const char* const three[] = {"menu.level_low", "menu.level_medium", "menu.level_high"};
    static const char* const four[] = {"menu.off", "menu.level_low", "menu.level_medium", "menu.level_high"};
    static const char* const five[] = {"menu.level_minimum", "menu.level_low", "menu.level_medium",
                                       "menu.level_high", "menu.level_maximum"};
    // Indexed by the number of levels. Entries 0 and 1 are null and are kept from use by the count
    // test below.
    const char* const* lists[6] = {nullptr, nullptr, two, three, four, five};
    // Counts without a list of names show the plain number.
    if (count < 2 || count > 5) return std::to_string(value);
    // The value is held inside the list, so a stored setting out of range shows the nearest level.
    return text(context, lists[count][std::clamp(value, 0, count - 1)]);
}

bool MenuState::graphicsRowHidden(GameContext& context, int row) const {
    // Hidden rows keep their numbers, so row numbers mean the same in every configuration; the
    // cursor and the drawing step over them. Row 1 has no name and is hidden in all of them.
    if (row == 1) return true;
    if (row == 2) return context.forceWidescreen;
    // A detail option takes over row 3 and replaces the separate atmosphere, lights and shadows
    // rows.
    if (row >= 4 && row <= 6) return context.detailOption != nullptr;
    if (row == 7 || row == 8) return context.fixedPicture;
    return false;
}

float MenuState::gaugeRowY(GameContext& context, int row) const {
    // Closes the gaps that hidden rows would leave. With row 1 alone hidden, row 3 stands at 60 +
    // 36 * 2 = 132; with widescreen hidden as well it moves up to 96. Row 0 is never hidden, so
    // counting starts at 1.
    int hidden = 0;
    for (int r = 1; r < row; ++r) hidden += graphicsRowHidden(context, r);
    return 60.0f + 36.0f * float(row - hidden);
}

// --- The options bar ------------------------------------------------------------------------

void MenuState::openSubpage() {
    // Common start of every page behind the doors: the rows begin fully faded and the last page's
    // gauges are dropped. Callers build their own gauge rows afterwards, since this clears the
    // list.
    openDoors(false);
    rowsAlpha = 0.0f;
    gaugeRows.clear();
}

void MenuState::leaveOptionPage() {
    // Must be read before page is overwritten on the next line.
    previousPage = page;
    page = OptionsPage;
    // The knobs are not removed at once; they slide off towards +x and leave the bank when past
    // the limit.
    scene.knobs.slideAll(SlidePlusX, 1.0f, 0.02f);
    returnToCarousel(OptionsBarObject, 0.016f);
}

// Knobs are addressed by the order in which they are added. The pages rely on this when they call
// setAngle with the row, or with row - 3 on the graphics page.
void MenuState::addKnob(float y, float angle) {
    scene.knobs.add({kKnobX, y, kKnobZ}, angle);
}

// Faces 0 to 4 are game options, graphics, music, controls and back. The controls bring in another
// bar; the other three settings pages open the doors.
void MenuState::optionsPage(GameContext& context) {
    turnCarousel(OptionsBarObject, 5);
    if (keys.back || (keys.confirm && cursor == 4)) {
        previousPage = OptionsPage;
        page = MainPage;
        swingOut(OptionsBarObject, 0.0f);
        swingIn(FirstBarObject);
        cursor = 0;
        return;
    }
    if (!keys.confirm) return;
    previousPage = OptionsPage;
    // Kept because the cursor is cleared for the page that opens while the face still decides
    // which one that is.
    const int face = cursor;
    cursor = 0;
    swingOut(OptionsBarObject, 0.0f);
    if (face == 3) {
        page = ControlsBarPage;
        swingIn(ControlsBarObject);
        return;
    }
    openSubpage();
    if (face == 0) {
        page = GameOptionsPage;
        // Comes after openSubpage, which empties the gauge list.
        buildGaugeRows(context, GameOptionsPage);
        for (int i = 0; i < 4; ++i) addKnob(kGameKnobY[i], knobAngle(context, GameOptionsPage, i));
        setLight(1.0f, kPi / 7.0f);
    } else if (face == 1) {
        page = GraphicsPage;
        buildGaugeRows(context, GraphicsPage);
        // Knob i belongs to row i + 3, as rows 0 to 2 have no knob.
        for (int i = 0; i < 6; ++i) addKnob(kGraphicsKnobY[i], knobAngle(context, GraphicsPage, i + 3));
        setLight(0.8f, kPi / 7.0f);
    } else {
        page = MusicPage;
        // Music has no gauge, so the page and the timer are set here without building rows.
        gaugeRows.clear();
        gaugePage = MusicPage;
        gaugeTime = 0.0f;
        addKnob(kMusicKnobY, knobAngle(context, MusicPage, 0));
        setLight(1.0f, kPi / 7.0f);
    }
}

// Runs the update of the page that is current on entry. A page that changes page takes effect at
// the next call, so two pages don't both act on the same key press.
void MenuState::optionsPages(GameContext& context) {
    switch (page) {
    case OptionsPage: optionsPage(context); break;
    case ControlsBarPage: controlsCarousel(context); break;
    case ControlListPage: controlList(context); break;
    case GameOptionsPage: gameOptionsPage(context); break;
    case BindingPage: bindingPage(context); break;
    case GraphicsPage: graphicsPage(context); break;
    case MusicPage: musicVolumePage(context); break;
    case VideoModePage: videoModePage(context); break;
    case ExtraOptionPage: extraOptionPage(context); break;
    default: break;
    }
}

// --- Game options ---------------------------------------------------------------------------

void MenuState::gameOptionsPage(GameContext& context) {
    Settings& s = *context.settings;
    // The update row exists when there is an updater. It is row 5, which otherwise is the back
    // row, so back moves to 6.
    const bool updater = context.updater != nullptr;
    const int backRow = updater ? 6 : 5;
    stepCursor(backRow);
    if (keys.back || (keys.confirm && cursor == backRow)) {
        leaveOptionPage();
        return;
    }
    if (keys.confirm) {
        previousPage = GameOptionsPage;
        if (cursor <= 3) {
            // The first four rows share one step: a pointer to the setting and its first and last
            // value, both reachable. Difficulty goes 0, 1, 2, 0 and lives 1, 2, 3, 4, 1.
            int* values[4] = {&s.difficulty, &s.lives, &s.credits, &s.violence};
            const int firsts[4] = {0, 1, 1, 0};
            const int lasts[4] = {2, 4, 3, 3};
            *values[cursor] = wrapStep(*values[cursor], firsts[cursor], lasts[cursor]);
            scene.knobs.setAngle(cursor, knobAngle(context, GameOptionsPage, cursor));
        } else if (cursor == 4) {
            s.language = s.language == "it" ? "en" : "it";
            if (context.localization != nullptr && context.assets != nullptr) {
                // Loading the new language here makes the page's texts change without leaving the
                // menu.
                context.localization->load(context.assets->root() / "lang", s.language);
            }
            if (updater) context.updater->setLanguage(s.language);
        } else {
            s.checkUpdates = !s.checkUpdates;
            logInfo("menu: CHECK FOR UPDATES {}", s.checkUpdates ? "ON" : "OFF");
            // No null test is needed: without an updater row 5 is the back row and has already
            // returned above.
            if (s.checkUpdates) context.updater->start();
        }
        saveAndApply(context);
    }
    if (context.input == nullptr) return;
    // Fed on every update, not just on confirm, because the detector must also see the releases
    // between two symbols.
    const int code = codes.feed(*context.input);
    if (code < 0) return;
    // The hidden codes: lives 9, credits 9 or difficulty 3, its knob at three quarters of a turn.
    const int knob[kCodeCount] = {1, 2, 0};
    // These values lie beyond the rows' ordinary ranges, so the next confirm on such a row wraps
    // it to its first value.
    if (code == 0) s.lives = 9;
    if (code == 1) s.credits = 9;
    if (code == 2) s.difficulty = 3;
    // The angle is given directly: knobAngle would turn 9 lives into 9 * pi / 4, which looks like
    // 45 degrees.
    scene.knobs.setAngle(knob[code], 3.0f * kPi / 2.0f);
    saveAndApply(context);
}

void MenuState::drawGameOptions(GameContext& context) {
    // Draws the rows in one of two layouts. The gauge layout shows every value as text on a panel;
    // the other leaves the first four values to their knobs.
    static const std::string names[6] = {"menu.difficulty", "menu.lives", "menu.credits",
                                         "menu.violence", "menu.language", "menu.check_updates"};
    const bool updater = context.updater != nullptr;
    const int backRow = updater ? 6 : 5;
    const float a = rowsAlpha;
    const auto g = [&](int row) { return cursor == row ? a : a * 0.5f; };
    const Settings& s = *context.settings;
    // All six values are made, though the last is drawn only with an updater. Difficulty 3, set by
    // a code, reads the same as 2.
    const std::string values[6] = {
        text(context, s.difficulty <= 0 ? "menu.difficulty_easy"
                                        : (s.difficulty == 1 ? "menu.difficulty_normal" : "menu.difficulty_hard")),
        std::to_string(s.lives), std::to_string(s.credits), detailLabel(context, s.violence, 4),
        text(context, "menu.language_name"), text(context, s.checkUpdates ? "menu.on" : "menu.off")};
    const int rows = updater ? 6 : 5;
    if (gaugeLayout) {
        // The panel ends 14 below the last row: 314 with the update row at 300, 274 with the
        // language row at 260.
        drawMenuPanel(context, 60.0f, 70.0f, 600.0f, 40.0f * float(updater ? 5 : 4) + 114.0f, a);
        const float ys[6] = {100, 140, 180, 220, 260, 300};
        for (int i = 0; i < rows; ++i) {
            drawRow(context, 0, text(context, names[i]), 80.0f, ys[i], -5.0f, render::packColor(0, g(i), 0, 1));
            drawValue(context, 330.0f, ys[i], values[i], a, cursor == i);
        }
    } else {
        // The first four heights are 70 apart to line up with the knobs; language and updates
        // follow more closely.
        const float ys[6] = {80, 150, 220, 290, 360, 405};
        for (int i = 0; i < rows; ++i) {
            drawRow(context, 0, text(context, names[i]), 80.0f, ys[i], -5.0f, render::packColor(0, g(i), 0, 1));
            // Language and updates have no knob, so they need their value in text.
            if (i >= 4) drawValue(context, 300.0f, ys[i], values[i], a, cursor == i);
        }
    }
    drawBackRow(context, gaugeLayout ? 455.0f : 450.0f, g(backRow));
}

// Shared by the option pages; g is the row's brightness, worked out by the caller from its cursor.
// The Italian text starts further left.
void MenuState::drawBackRow(GameContext& context, float y, float g) {
    static const std::string back = "menu.back";
    drawRow(context, 1, text(context, back), italian(context) ? 220.0f : 273.0f, y, -5.0f,
            render::packColor(0, g, g, 1));
}

// --- Graphics -------------------------------------------------------------------------------

void MenuState::graphicsPage(GameContext& context) {
    // Rows 0 to 8 are the standard ones, the edition's options start at 9 and back comes after
    // them, so its number depends on how many options there are.
    Settings& s = *context.settings;
    const int extras = extraCount(context);
    const int backRow = 9 + extras;
    const int step = stepCursor(backRow);
    // stepCursor doesn't know of hidden rows, so the move goes on in the same direction: down from
    // 0 lands on 1, which is hidden, and ends on 2. Passing either end wraps round, and guard
    // limits the search to one full round.
    for (int guard = 0; step != 0 && guard <= backRow && graphicsRowHidden(context, cursor); ++guard) {
        cursor = step < 0 ? (cursor == 0 ? backRow : cursor - 1) : (cursor == backRow ? 0 : cursor + 1);
    }
    if (keys.back || (keys.confirm && cursor == backRow)) {
        leaveOptionPage();
        return;
    }
    if (!keys.confirm) return;
    previousPage = GraphicsPage;
    if (cursor == 0) {
        page = VideoModePage;
        // The list must be filled before the current mode is looked up, as the cursor is an index
        // into it.
        videoModes(context, modeList);
        videoModeCursor = currentVideoMode(context, modeList);
        if (videoModeCursor < 0) {
            // For a mode not in the list, the start is the entry before the last. In the display's
            // list that is the largest full screen size, as the windowed entry stands last; in the
            // fixed list entry 3 is 1280 x 960.
            videoModeCursor = context.displayModes ? int(modeList.size()) - 2 : 3;
        }
        // A list with the windowed entry alone gives 1 - 2 = -1, which is raised to 0.
        videoModeCursor = std::max(videoModeCursor, 0);
        return;
    }
    if (cursor == 2) {
        s.widescreen = !s.widescreen;
    } else if (cursor == 3 && context.detailOption != nullptr) {
        const AppConfig::GraphicsOption& option = *context.detailOption;
        optionChoices.clear();
        if (option.choices) option.choices(optionChoices, context);
        if (!optionChoices.empty() && option.choose) {
            const int n = int(optionChoices.size());
            // The option's own index is brought into the list before stepping, so the step that
            // follows wraps from the last choice to the first.
            const int current = std::clamp(option.current ? option.current(context) : 0, 0, n - 1);
            option.choose(context, (current + 1) % n);
        }
        // Row 3 is the first knob in the bank. Its angle is read back from the option after
        // choosing, not taken from the step.
        scene.knobs.setAngle(0, extraOptionFraction(context) * kPi);
    } else if (cursor >= 3 && cursor <= 8) {
        switch (cursor) {
        case 3: s.textureDetail = wrapStep(s.textureDetail, 0, 1); break;
        case 4: s.atmosphereDetail = wrapStep(s.atmosphereDetail, 0, 4); break;
        case 5: s.lightsDetail = wrapStep(s.lightsDetail, 0, 2); break;
        case 6: s.shadowsDetail = wrapStep(s.shadowsDetail, 0, 1); break;
        // Goes up by 2000 through 21 values and then back to -20000. The margin of 1 makes the top
        // count as reached despite rounding.
        case 7: s.brightness = s.brightness >= 20000.0f - 1.0f ? -20000.0f : s.brightness + 2000.0f; break;
        // Takes the values 0.5, 0.75, 1, 1.25 and 1.5, again with a small margin at the top.
        case 8: s.contrast = s.contrast >= 1.5f - 0.01f ? 0.5f : s.contrast + 0.25f; break;
        default: break;
        }
        scene.knobs.setAngle(cursor - 3, knobAngle(context, GraphicsPage, cursor));
    } else if (cursor >= 9) {
        const AppConfig::GraphicsOption& option = (*context.graphicsOptions)[size_t(cursor - 9)];
        optionChoices.clear();
        if (option.choices) option.choices(optionChoices, context);
        // An option without choices has no page to open, so the graphics page stays.
        if (optionChoices.empty()) return;
        page = ExtraOptionPage;
        extraOption = cursor - 9;
        extraOptionCursor = std::clamp(option.current ? option.current(context) : 0, 0, int(optionChoices.size()) - 1);
        // Nothing has been changed yet; extraOptionPage does the choosing and saving.
        return;
    }
    saveAndApply(context);
}

void MenuState::drawGraphicsPage(GameContext& context) {
    // Draws the standard rows, then the edition's options, for three pages: the graphics page
    // itself and the two that pick a video mode or an option. Entry 1 is empty because row 1 is
    // hidden.
    static const std::string names[9] = {"menu.video_mode", "", "menu.widescreen", "menu.texture_detail",
                                         "menu.atmosphere_detail", "menu.lights_detail", "menu.shadows_detail",
                                         "menu.brightness", "menu.contrast"};
    static const std::string hint = "menu.video_mode_hint";
    const Settings& s = *context.settings;
    const int extras = extraCount(context);
    const int backRow = 9 + extras;
    const float a = rowsAlpha;
    const auto g = [&](int row) { return cursor == row ? a : a * 0.5f; };
    // Heights for the layout with knobs, indexed by row; the 0 belongs to the hidden row 1.
    // Edition options are not in this table and get their height in their own loop.
    const float knobYs[9] = {40, 0, 67, 120, 177, 234, 291, 348, 405};
    const auto y = [&](int row) { return gaugeLayout ? gaugeRowY(context, row) : knobYs[row]; };

    if (gaugeLayout) {
        // The panel ends under the last row shown: the last edition option, else the last
        // standard row that is not hidden.
        int last = 3;
        for (int r = 8; r >= 3; --r) {
            if (!graphicsRowHidden(context, r)) {
                last = r;
                break;
            }
        }
        // Edition options start at row 9, so with two of them the last row is 10.
        if (extras > 0) last = 8 + extras;
        drawMenuPanel(context, 60.0f, y(0) - 30.0f, 600.0f, gaugeRowY(context, last) + 14.0f, a);
    }
    for (int r = 0; r <= 8; ++r) {
        if (graphicsRowHidden(context, r)) continue;
        const std::string& name =
            r == 3 && context.detailOption != nullptr ? context.detailOption->label : text(context, names[r]);
        drawRow(context, 0, name, 80.0f, y(r), -5.0f, render::packColor(0, g(r), 0, 1));
        std::string value;
        // With knobs, rows 3 to 8 show their values by angle and need no text, except the detail
        // option, whose choice has a name.
        bool showValue = gaugeLayout || r == 0 || r == 2 || (r == 3 && context.detailOption != nullptr);
        switch (r) {
        case 0: value = videoModeValue(context); break;
        case 2: value = text(context, s.widescreen ? "menu.on" : "menu.off"); break;
        case 3:
            if (context.detailOption != nullptr) {
                value = optionValue(context, *context.detailOption, -1);
            } else {
                value = detailLabel(context, s.textureDetail, 2);
            }
            break;
        case 4: value = detailLabel(context, s.atmosphereDetail, 5); break;
        case 5: value = detailLabel(context, s.lightsDetail, 3); break;
        case 6: value = detailLabel(context, s.shadowsDetail, 2); break;
        // Turns brightness into 0 to 100 in steps of 5: 0 is 10 steps above the bottom and shows
        // 50. Rounding keeps a slightly inexact float from showing the step below.
        case 7: value = std::to_string(5 * int(std::lround((s.brightness + 20000.0f) / 2000.0f))); break;
        case 8: value = std::to_string(int(std::lround(s.contrast * 100.0f))); break;
        default: break;
        }
        if (!showValue) continue;
        const float x = r == 0 && !gaugeLayout ? 430.0f : 330.0f;
        // A mode being picked is drawn in full red, not faded with the rows, to set it apart from
        // a saved value.
        if (r == 0 && shownPage == VideoModePage) {
            context.renderWorld->drawText(fonts[0], value, x, y(r), -5.0f, render::packColor(1, 0, 0, 1), rowBlend,
                                          -1, false);
        } else {
            drawValue(context, x, y(r), value, a, cursor == r);
        }
    }
    for (int j = 0; j < extras; ++j) {
        const AppConfig::GraphicsOption& option = (*context.graphicsOptions)[size_t(j)];
        const int row = 9 + j;
        // Without gauges the options continue below the contrast row at 405, from 428 and 22
        // apart.
        const float oy = gaugeLayout ? gaugeRowY(context, row) : 428.0f + 22.0f * float(j);
        drawRow(context, 0, option.label, 80.0f, oy, -5.0f, render::packColor(0, g(row), 0, 1));
        const bool editing = shownPage == ExtraOptionPage && extraOption == j;
        // While an option is being picked its row shows the choice under the cursor; -1 asks for
        // the one in force.
        const std::string value = optionValue(context, option, editing ? extraOptionCursor : -1);
        if (editing) {
            context.renderWorld->drawText(fonts[0], value, 330.0f, oy, -5.0f, render::packColor(1, 0, 0, 1), rowBlend,
                                          -1, false);
        } else {
            drawValue(context, 330.0f, oy, value, a, cursor == row);
        }
    }
    // With options the back row stands 24 under the last of them: one at 428 gives 452, two give
    // 474.
    const float backY = gaugeLayout ? 455.0f : (extras == 0 ? 460.0f : 22.0f * float(extras) + 430.0f);
    drawBackRow(context, backY, g(backRow));
    if (shownPage == VideoModePage) {
        // Under the contrast row (405), not across it, and above the back row.
        drawRow(context, 3, text(context, hint), 170.0f, gaugeLayout ? 425.0f : 430.0f, -5.0f,
                render::packColor(a, 0, 0, 1));
    }
}

std::string MenuState::optionValue(GameContext& context, const AppConfig::GraphicsOption& option, int index) {
    // Refills the shared optionChoices, so drawing changes that list between updates;
    // extraOptionPage therefore fills it again before using it.
    optionChoices.clear();
    if (option.choices) option.choices(optionChoices, context);
    if (optionChoices.empty()) return std::string();
    // A negative index stands for the choice now in force.
    if (index < 0) index = option.current ? option.current(context) : 0;
    return optionChoices[size_t(std::clamp(index, 0, int(optionChoices.size()) - 1))];
}

// --- Video modes ----------------------------------------------------------------------------

void MenuState::videoModes(GameContext& context, std::vector<VideoMode>& modes) const {
    // Makes one of two lists. The display's own list has full screen sizes and ends with a
    // windowed entry; the fixed list has window sizes and ends with a full screen entry. Width 0
    // marks the closing entry in both.
    modes.clear();
    if (context.displayModes && context.window != nullptr) {
        const DisplaySize desktop = context.window->desktopMode();
        // An aspect of 0, from a desktop size without height, turns the shape filter in
        // appendDisplayModes off.
        const float aspect = desktop.height < 1 ? 0.0f : float(desktop.width) / float(desktop.height);
        const std::vector<DisplaySize> sizes = context.window->displayModes();
        appendDisplayModes(modes, sizes, aspect);
        return;
    }
    const int sizes[5][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
    for (const auto& size : sizes) modes.push_back({size[0], size[1], false});
    modes.push_back({0, 0, true});
}

// Keeps the sizes that have the desktop's shape, then adds the windowed entry even when no size
// was kept, so the list is not left empty.
void MenuState::appendDisplayModes(std::vector<VideoMode>& modes, const std::vector<DisplaySize>& sizes,
                                   float aspect) {
    // The display lists its modes largest first; the menu lists them smallest first.
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
        const float own = it->height < 1 ? 0.0f : float(it->width) / float(it->height);
        // One per cent is allowed for sizes that are not exact: on a 16:9 desktop, 1.778, the size
        // 1366 x 768 at 1.779 stays, while 1920 x 1200 at 1.6 is dropped.
        if (aspect > 0.0f && std::abs(own - aspect) > 0.01f * aspect) continue;
        modes.push_back({it->width, it->height, true});
    }
    modes.push_back({0, 0, false});
}

// Finds the first entry that fits the saved settings, or -1. An entry of width 0 fits any size in
// its own screen kind; it stands last, so an exact size is found before it.
int MenuState::currentVideoMode(GameContext& context, const std::vector<VideoMode>& modes) const {
    const Settings& s = *context.settings;
    int width = s.windowWidth, height = s.windowHeight;
    if (s.fullscreen) {
        const DisplaySize desktop = context.window != nullptr ? context.window->desktopMode() : DisplaySize{};
        // A saved full screen size below 1 means the desktop's size, so it is filled in before
        // comparing.
        width = s.fullscreenWidth >= 1 ? s.fullscreenWidth : desktop.width;
        height = s.fullscreenHeight >= 1 ? s.fullscreenHeight : desktop.height;
    }
    for (size_t i = 0; i < modes.size(); ++i) {
        const VideoMode& m = modes[i];
        if (m.fullscreen == s.fullscreen && (m.width == 0 || (m.width == width && m.height == height))) return int(i);
    }
    return -1;
}

std::string MenuState::videoModeLabel(GameContext& context, const std::vector<VideoMode>& modes, int index) {
    // An index outside the list gives an empty label, which lets callers pass a cursor that no
    // longer fits.
    if (index < 0 || index >= int(modes.size())) return std::string();
    const VideoMode& m = modes[size_t(index)];
    if (m.width > 0) return std::to_string(m.width) + "X" + std::to_string(m.height);
    return text(context, m.fullscreen ? "menu.fullscreen" : "menu.windowed");
}

// While a mode is being picked this shows the entry under the cursor, not the one in force.
// Otherwise it shows the matching entry, or the saved size itself when the list has none for it.
std::string MenuState::videoModeValue(GameContext& context) {
    videoModes(context, modeList);
    if (shownPage == VideoModePage) return videoModeLabel(context, modeList, videoModeCursor);
    const int current = currentVideoMode(context, modeList);
    if (current >= 0) return videoModeLabel(context, modeList, current);
    const Settings& s = *context.settings;
    return s.fullscreen ? std::to_string(s.fullscreenWidth) + "X" + std::to_string(s.fullscreenHeight)
                        : std::to_string(s.windowWidth) + "X" + std::to_string(s.windowHeight);
}

// The list is made anew at every update, because videoModeValue refills the same one and the
// display may offer other modes by now.
void MenuState::videoModePage(GameContext& context) {
    videoModes(context, modeList);
    const int n = int(modeList.size());
    if (n == 0) {
        page = GraphicsPage;
        return;
    }
    // Up goes to higher entries and down to lower ones, the reverse of the option page: with sizes
    // listed smallest first, up means larger.
    if (keys.down) videoModeCursor = videoModeCursor <= 0 ? n - 1 : videoModeCursor - 1;
    if (keys.up) videoModeCursor = videoModeCursor >= n - 1 ? 0 : videoModeCursor + 1;
    if (!keys.confirm && !keys.back) return;
    previousPage = VideoModePage;
    page = GraphicsPage;
    // Back applies the shown mode just as confirm does. The cursor is held inside the list in case
    // the list has become shorter.
    applyVideoMode(context, modeList[size_t(std::clamp(videoModeCursor, 0, n - 1))]);
}

// Writes the mode into the settings, switches the window where something differs and saves. The
// sizes are stored first because the window calls below read them from the settings.
void MenuState::applyVideoMode(GameContext& context, const VideoMode& mode) {
    Settings& s = *context.settings;
    bool changed = false;
    if (mode.fullscreen) {
        // Compared before the new size overwrites the old, since a change from one full screen
        // size to another leaves the fullscreen flag as it was.
        changed = mode.width != s.fullscreenWidth || mode.height != s.fullscreenHeight;
        s.fullscreenWidth = mode.width;
        s.fullscreenHeight = mode.height;
    } else if (mode.width >= 1) {
        s.windowWidth = mode.width;
        s.windowHeight = mode.height;
    }
    // Confirming the mode already in use doesn't switch the display again.
    if (mode.fullscreen != s.fullscreen || changed) {
        if (context.window != nullptr) context.window->setFullscreen(mode.fullscreen, s.fullscreenWidth, s.fullscreenHeight);
        s.fullscreen = mode.fullscreen;
    }
    // The window is resized after it has left full screen, and also when it was windowed all along
    // and just the size changed.
    if (!mode.fullscreen && context.window != nullptr && context.window->sdlWindow != nullptr) {
        SDL_SetWindowSize(context.window->sdlWindow, s.windowWidth, s.windowHeight);
    }
    saveAndApply(context);
}

// --- Edition options and music --------------------------------------------------------------

void MenuState::extraOptionPage(GameContext& context) {
    // Picks a choice for the option that graphicsPage stored in extraOption. Nothing is applied
    // while the cursor moves.
    const int extras = extraCount(context);
    // Leaves for the graphics page if the index no longer fits the list, before it is used as a
    // subscript.
    if (extraOption < 0 || extraOption >= extras) {
        page = GraphicsPage;
        return;
    }
    const AppConfig::GraphicsOption& option = (*context.graphicsOptions)[size_t(extraOption)];
    optionChoices.clear();
    if (option.choices) option.choices(optionChoices, context);
    const int n = int(optionChoices.size());
    // The choices can have gone since the page opened; with none left the wrapping and the clamp
    // below would have no valid index.
    if (n == 0) {
        page = GraphicsPage;
        return;
    }
    // Down goes forward and wraps from the last choice to the first; up goes the other way.
    if (keys.down) extraOptionCursor = extraOptionCursor >= n - 1 ? 0 : extraOptionCursor + 1;
    if (keys.up) extraOptionCursor = extraOptionCursor <= 0 ? n - 1 : extraOptionCursor - 1;
    if (!keys.confirm && !keys.back) return;
    previousPage = ExtraOptionPage;
    page = GraphicsPage;
    // Back leaves the option as it was, unlike the video mode page, where back applies too.
    if (keys.confirm) {
        if (option.choose) option.choose(context, std::clamp(extraOptionCursor, 0, n - 1));
        saveAndApply(context);
    }
}

// Each confirm raises the volume by one and 10 is followed by 0, so the music falls silent once
// per round.
void MenuState::musicVolumePage(GameContext& context) {
    Settings& s = *context.settings;
    stepCursor(1);
    if (keys.back || (keys.confirm && cursor == 1)) {
        leaveOptionPage();
        return;
    }
    if (!keys.confirm) return;
    previousPage = MusicPage;
    // The old value is needed after the step to tell whether the music was off.
    const int before = s.musicVolume;
    s.musicVolume = wrapStep(s.musicVolume, 0, 10);
    scene.knobs.setAngle(0, knobAngle(context, MusicPage, 0));
    // At 0 the music is stopped, not turned down, so leaving 0 has to start the track again before
    // a level can be heard.
    if (before == 0 && s.musicVolume > 0) playFrontendMusic(context, "Optiongate.mp3", true);
    if (context.audio != nullptr) {
        if (s.musicVolume > 0) {
            context.audio->setMusicLevel(s.musicVolume);
        } else {
            context.audio->stopMusic();
        }
    }
    saveAndApply(context);
}

// Without gauges the volume is shown by the knob alone, so the number is drawn in the gauge
// layout.
void MenuState::drawMusicVolume(GameContext& context) {
    static const std::string name = "menu.music_volume";
    const float a = rowsAlpha;
    const auto g = [&](int row) { return cursor == row ? a : a * 0.5f; };
    if (gaugeLayout) drawMenuPanel(context, 60.0f, 70.0f, 600.0f, 114.0f, a);
    drawRow(context, 0, text(context, name), 80.0f, 100.0f, -5.0f, render::packColor(0, g(0), 0, 1));
    if (gaugeLayout) drawValue(context, 330.0f, 100.0f, std::to_string(context.settings->musicVolume), a, cursor == 0);
    drawBackRow(context, gaugeLayout ? 455.0f : 450.0f, g(1));
}

// Goes by shownPage, the page in the picture, which can differ from page, the one that handles the
// keys. Video modes and edition options are edited inside the graphics rows and share their
// drawing.
void MenuState::drawOptionRows(GameContext& context) {
    // The pages for game options, graphics and music read the settings without a test of their
    // own.
    if (context.settings == nullptr) return;
    switch (shownPage) {
    case ControlListPage:
    case BindingPage: drawControls(context); break;
    case GameOptionsPage: drawGameOptions(context); break;
    case GraphicsPage:
    case VideoModePage:
    case ExtraOptionPage: drawGraphicsPage(context); break;
    case MusicPage: drawMusicVolume(context); break;
    default: break;
    }
}

// --- Gauge rows -----------------------------------------------------------------------------

void MenuState::buildGaugeRows(GameContext& context, int pageType) {
    // Starts a page's gauges at value 0, so the needles swing up from rest. The page and the timer
    // are set even without a gauge model, when the list stays empty.
    gaugeRows.clear();
    gaugePage = pageType;
    gaugeTime = 0.0f;
    if (!gauge.model) return;
    if (pageType == GameOptionsPage) {
        // The heights repeat those of the first four rows in drawGameOptions; the two must change
        // together.
        for (int i = 0; i < 4; ++i) gaugeRows.push_back({i, 100.0f + 40.0f * float(i), 0.0f, 0.0f, 0.0f});
    } else if (pageType == GraphicsPage) {
        for (int r = 3; r <= 8; ++r) {
            // Hidden rows get no gauge, and gaugeRowY closes their gaps, so gauges and texts stay
            // level.
            if (!graphicsRowHidden(context, r)) gaugeRows.push_back({r, gaugeRowY(context, r), 0.0f, 0.0f, 0.0f});
        }
    }
}

// Moves needles and highlights by dt seconds. While the page is changing or something moves, every
// needle is pulled back to 0 and every highlight fades.
void MenuState::updateGaugeRows(GameContext& context, float dt) {
    if (gaugeRows.empty()) return;
    // Once the right door is out of the picture there is nothing left for the gauges to stand on,
    // so they are dropped.
    if (scene.tweens[DoorRightObject].hidden) {
        gaugeRows.clear();
        return;
    }
    // The video mode and option pages are drawn over the same graphics rows, so going into them
    // must not restart the needles.
    const bool samePage = gaugePage == shownPage ||
                          (gaugePage == GraphicsPage && (shownPage == VideoModePage || shownPage == ExtraOptionPage));
    const bool steady = samePage && !transitionPending && !scene.tweens.busy();
    gaugeTime = steady ? gaugeTime + dt : 0.0f;
    // The spring is worked out in small steps so that a slow update doesn't make it unstable: a dt
    // of 0.02 gives 5 steps of 0.004. dt is capped at 0.25, and with 60 steps at most no step is
    // longer than 1 / 240.
    const int n = std::clamp(int(std::ceil(240.0f * dt)), 1, 60);
    const float h = std::min(dt, 0.25f) / float(n);
    for (size_t i = 0; i < gaugeRows.size(); ++i) {
        GaugeRow& row = gaugeRows[i];
        // The needles start one after another: the first at 0.12 seconds, the fourth at 0.33.
        const bool due = steady && gaugeTime >= 0.12f + 0.07f * float(i);
        const float target = due ? gaugeValue(context, row.row) : 0.0f;
        for (int k = 0; k < n; ++k) {
            // A damped spring: 169 is 13 squared and 16.12 is 2 * 13 * 0.62, so it is damped below
            // the critical point and swings a little past its target before it settles. The new
            // velocity is used for the move on the next line, which keeps the stepping stable.
            row.velocity += ((target - row.value) * 169.0f - row.velocity * 16.12f) * h;
            row.value += row.velocity * h;
            // At either stop the needle is put back on the limit and bounces with a quarter of its
            // speed.
            if (row.value < -0.015f || row.value > 1.12f) {
                row.value = std::clamp(row.value, -0.015f, 1.12f);
                row.velocity *= -0.25f;
            }
        }
        // The highlight moves evenly and needs 0.12 seconds from 0 to 1; min and max keep it from
        // passing its goal.
        const float goal = steady && row.row == cursor ? 1.0f : 0.0f;
        const float reach = dt / 0.12f;
        row.highlight = goal > row.highlight ? std::min(goal, row.highlight + reach) : std::max(goal, row.highlight - reach);
    }
}

}  // namespace vexa::frontend
