// The credits roll: phase 2 of the story screen. The rows scroll up at 48 units a second over
// black, centred, followed by the maker's logo.
#include "frontend/credits_roll.h"

#include "frontend/frontend_common.h"
#include "frontend/story_state.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/game_context.h"

namespace vexa::frontend {
namespace {

// Built on the first call and kept for the rest of the run, so the returned reference stays good.
// The heights are spacing: a role takes 30 and the name under it 55, which leaves the wider gap
// before the next role.
const std::vector<CreditsRow>& builtInRows() {
    static const std::vector<CreditsRow> rows = {
        {"credits.staff", 100, 0},
        {"credits.game_designer", 30, 1},
        {"credits.orsola", 55, 2},
        {"credits.main_game_coder", 30, 1},
        {"credits.tamsin", 55, 2},
        {"credits.game_coder", 30, 1},
        {"credits.bartolo", 55, 2},
        {"credits.engine_coder", 30, 1},
        {"credits.tamsin", 55, 2},
        {"credits.main_graphics", 30, 1},
        {"credits.ilaria", 55, 2},
        {"credits.graphics", 30, 1},
        {"credits.osvaldo", 55, 2},
        {"credits.artworks", 30, 1},
        {"credits.ilaria", 55, 2},
        {"credits.musics", 30, 1},
        {"credits.fenwick", 55, 2},
        {"credits.sfxs", 30, 1},
        {"credits.fenwick", 55, 2},
        {"credits.business_manager", 30, 1},
        {"credits.rosalba", 55, 2},
        {"credits.thanks_to", 30, 0},
        {"credits.thanks_lanterna", 30, 1},
        {"credits.thanks_fans", 30, 1},
        {"credits.thanks_gildo", 30, 1},
        {"credits.thanks_voices", 30, 1},
        {"credits.thanks_storyboard", 55, 1},
        {"credits.visit", 55, 1},
        {"credits.site", 110, 2},
        {"credits.a_game_by", 20, 0},
    };
    return rows;
}

constexpr float ScrollPerUnit = 0.6f;  // per k: 48 units a second
// Rows whose top is outside these two limits make no quads; the margins let a row pass the edge of
// the 480-unit screen before it is dropped.
constexpr float RowTopLimit = -40.0f;
constexpr float RowBottomLimit = 500.0f;
// Half of a 14-unit character, for a font without metrics: five characters give a half width of
// 35, so the text starts at x 285.
constexpr float MonospacedHalfAdvance = 7.0f;

}  // namespace

// With an edition's list, the next call clears and refills the vector behind the reference, so
// don't hold it across another call.
const std::vector<CreditsRow>& creditsRows(GameContext& context) {
    if (context.creditsLines.empty()) {
        return builtInRows();
    }
    // The edition's list, in the row form; refilled on each call (it is a handful of rows).
    static std::vector<CreditsRow> edition;
    edition.clear();
    for (const AppConfig::CreditsLine& line : context.creditsLines) {
        edition.push_back({line.key, line.size, line.kind});
    }
    return edition;
}

float creditsHeight(GameContext& context) {
    float height = 20.0f;
    for (const CreditsRow& row : creditsRows(context)) {
        height += row.height;
    }
    return height;
}

void StoryState::updateCredits(GameContext& context, float k) {
    scroll -= ScrollPerUnit * k;
    // The extra 300 lets the logo leave too. The built-in rows give a height of 1360, so the roll
    // ends at scroll -1660, when the 256-unit logo spans -300 to -44, above the screen.
    if (scroll <= -(creditsHeight(context) + 300.0f)) {
        phase = Ended;
    }
}

void StoryState::drawCredits(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    float y = 20.0f;
    for (const CreditsRow& row : creditsRows(context)) {
        const float top = scroll + y;
        if (top > RowTopLimit && top < RowBottomLimit) {
            const std::string text = frontendText(context, row.key);
            const float half =
                fontA.metrics != nullptr ? fontA.textWidth(text, 0.0f) / 2.0f : MonospacedHalfAdvance * float(text.size());
            // drawText appends its quads to the world's list, so the count taken before it marks
            // where this row's begin. They get kind 8 for a heading, 9 for a role and 10 for a
            // name.
            const size_t first = world.quads.size();
            world.drawText(fontA, text, 320.0f - half, top, 0.0f, 0xFFFFFFFF, 0, -1, false);
            for (size_t i = first; i < world.quads.size(); ++i) {
                world.quads[i].kind = uint8_t(8 + row.style);
            }
        }
        // Skipped rows advance y as well, or the rows below would jump when one leaves the screen.
        y += row.height;
    }
    if (logo != nullptr) {
        world.quads.emplace_back();
        // After the loop y equals creditsHeight, so the logo follows the last row directly.
        render::makeQuad(world.quads.back(), logo, {192.0f, scroll + y}, {448.0f, scroll + y + 256.0f}, {0.0f, 0.0f},
                         {1.0f, 1.0f}, 0xFFFFFFFF, 0);
    }
}

}  // namespace vexa::frontend
