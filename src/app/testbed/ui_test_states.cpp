/*
 * Draws fixed 2D scenes whose content is settled in enter and never changed by update. The text,
 * panel and loading bar pages share one class that needs only two textures and a font, while the
 * HUD scene builds a real stage and poses it by hand. A name selects the scene once, at creation.
 * Render may run after a failed stage load, and the HUD scene then only asks for the clear.
 */
#include "app/testbed/ui_test_states.h"

#include "gameplay/stage/stage.h"
#include "state/flow.h"
#include "state/game_context.h"
#include "render/font.h"
#include "gl/texture_cache.h"
#include "render/render_world.h"

#include <algorithm>

namespace vexa::testbed {
namespace {

// Selects the branch in UiTestState::render. A new value needs its own case there, or its page
// would draw nothing and keep whatever clear colour the world already has.
enum class Page { Text, Panel, LoadingBar };

// The HUD font on "panels1.tga"; proportional when the edition read its metrics file.
void initHudFont(render::Font& font, gl::Texture* atlas) {
    font.init(atlas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f,
              256.0f);
}

class UiTestState : public GameState {
public:
    // Only the pointer of the name is kept, so the text must outlive the state; makeUiTestState
    // passes string literals, which do.
    UiTestState(const char* name, Page page) : name_(name), page_(page) {}

    const char* name() const override { return name_; }
    void enter(GameContext& context) override {
        // The state borrows both textures and does not release them in exit. Without a texture
        // cache both pointers are null, and the font is still initialised with the null atlas.
        atlas_ = context.textures ? context.textures->get("panels1.tga") : nullptr;
        skin_ = context.textures ? context.textures->get("menu_ui.png") : nullptr;
        initHudFont(font_, atlas_);
    }
    void exit(GameContext&) override {}
    void update(GameContext&, float, float) override {}
    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColorEnabled = true;
        // Alpha is the same for all pages and is set here, as setClear writes only the three
        // colour parts.
        world.clearColor[3] = 1.0f;
        switch (page_) {
        case Page::Text:
            setClear(world, 0.1f, 0.1f, 0.3f);
            for (const UiTextLine& line : textStateLines()) {
                world.drawText(font_, line.text, line.x, line.y, line.spacing, 0xFFFFFFFF, 0, -1, true);
            }
            break;
        case Page::Panel:
            setClear(world, 0.6f, 0.6f, 0.6f);
            world.drawPanel(skin_, 120.0f, 100.0f, 520.0f, 380.0f, 1.0f);
            world.drawTextCentred(font_, "PANEL", 250.0f);
            break;
        case Page::LoadingBar:
            setClear(world, 0.0f, 0.0f, 0.0f);
            world.drawLoadingBar(atlas_, &font_, 0.6f, "LOADING", 1.0f);
            break;
        }
    }

private:
    static void setClear(render::RenderWorld& world, float r, float g, float b) {
        world.clearColor[0] = r;
        world.clearColor[1] = g;
        world.clearColor[2] = b;
    }

    const char* name_;
    Page page_;
    gl::Texture* atlas_ = nullptr;   // "panels1.tga" from the cache
    gl::Texture* skin_ = nullptr;    // "menu_ui.png" from the cache
    render::Font font_;
};

// stage1 with four heroes, a thug of 40 life that player 1 has hit, and the exit menu open on its second
// item: the scene, the menu and over them the HUD, drawn without a step so every frame is alike.
class HudTestState : public GameState {
public:
    const char* name() const override { return "test:hud"; }
    void enter(GameContext& context) override {
        // The players are filled in before the stage is built and loaded, so the load finds four
        // active heroes and nothing left from an earlier game.
        context.game = GameContext::Game{};
        context.game.stageIndex = std::max(0, flow::stageIndex("stage1"));
        context.game.playerCount = 4;
        for (int i = 0; i < 4; ++i) {
            context.game.players[i].hero = gameplay::heroName(i);
            context.game.players[i].active = true;
        }
        stage_ = std::make_unique<gameplay::Stage>(context, "stage1");
        if (!stage_->load()) {
            stage_.reset();
            // Everything below dereferences stage_, so a failed load has to leave here.
            return;
        }
        gameplay::EnemySpawn spawn;
        spawn.type = stage_->enemyTypeIndex("thug");
        spawn.pos = {3.0f, 0.0f, 0.0f};
        spawn.life = 40;
        // A negative type index means that the stage does not know the enemy. The spawn is then
        // skipped and the scene shows no life bar for it, but the rest is still set up.
        gameplay::Enemy* thug = spawn.type >= 0 ? stage_->spawnEnemy(spawn.type, spawn) : nullptr;
        if (thug && !stage_->world.heroes.empty()) {
            // The spawn above was given only the current life, so the maximum is set on the enemy
            // itself: 40 of 100, where 40 = 25 + 15.
            thug->maxLife = 100;  // four segments of 25: one star and 15 of the next
            stage_->world.heroes.front()->showLifeBarOf(thug);
        }
        // Indexing the second hero needs at least two in the list, which is tested here rather
        // than taken from playerCount.
        if (stage_->world.heroes.size() > 1) {
            stage_->world.heroes[1]->points = 2500;
        }
        stage_->phase = gameplay::PhaseExitMenu;
        // The reset comes before the selection, so that it cannot undo the choice. The selection
        // counts from 0.
        stage_->exitMenu.reset();
        stage_->exitMenu.selection = 1;
    }
    void exit(GameContext&) override { stage_.reset(); }
    void update(GameContext&, float, float) override {}
    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColorEnabled = true;
        if (stage_) {
            stage_->render(world);
            stage_->drawHud(world);
        }
    }

private:
    std::unique_ptr<gameplay::Stage> stage_;
};

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Its lines cover spacings of 0, 1 and 2.
const std::vector<UiTextLine>& textStateLines() {
    static const std::vector<UiTextLine> lines = {
        {"THE VEXA", 40.0f, 60.0f, 1.0f},
        {"0123456789 *?_@.-", 40.0f, 100.0f, 0.0f},
        {"proportional text in lower case", 40.0f, 140.0f, 1.0f},
        {"HI-SCORE 1.0", 400.0f, 220.0f, 2.0f},
    };
    return lines;
}

// Compares whole names, so "test:text:1" matches nothing. The null result lets makeTestState go on
// to its next kind of state.
std::unique_ptr<GameState> makeUiTestState(const std::string& name) {
    if (name == "test:text") {
        return std::make_unique<UiTestState>("test:text", Page::Text);
    }
    if (name == "test:panel") {
        return std::make_unique<UiTestState>("test:panel", Page::Panel);
    }
    if (name == "test:hud") {
        return std::make_unique<HudTestState>();
    }
    if (name == "test:loading_bar") {
        return std::make_unique<UiTestState>("test:loading_bar", Page::LoadingBar);
    }
    return nullptr;
}

}  // namespace vexa::testbed
