/*
 * Builds the menu's 3D set: it loads the options model, looks up named nodes and registers each
 * moving one in the tween table at its rest matrix. The order of registration fixes each object's
 * index, and the rest of the code addresses objects by those indices. Two bars may come from
 * models of their own, and drawerOf then picks the drawer that belongs to an object's node.
 * Missing models or nodes do not stop the load; they leave fallbacks behind.
 */
#include "frontend/menu/options_scene.h"

#include "core/assets/assets.h"
#include "core/assets/shared_files.h"
#include "core/base/log.h"
#include "core/math/angles.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vexa::frontend {
namespace {

// VEXA_TITLE_SHOT="r,g,b": the colour the title-only picture clears to.
bool readTitleShot(float (&colour)[3]) {
    // The colour is written only when all three numbers parse; "0.1,0.2" returns false and leaves
    // it untouched.
    const char* text = std::getenv("VEXA_TITLE_SHOT");
    if (text == nullptr || *text == '\0') {
        return false;
    }
    float r = 0, g = 0, b = 0;
    if (std::sscanf(text, "%f,%f,%f", &r, &g, &b) != 3) {
        return false;
    }
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    return true;
}

}  // namespace

OptionsScene::OptionsScene() : options(std::make_unique<scene::Model>()) {}
// Defined here because the header only forward-declares scene::Model, and unique_ptr needs the
// complete type to delete it.
OptionsScene::~OptionsScene() = default;

void OptionsScene::load(GameContext& context) {
    maxPlayers = context.maxPlayers;
    spread = context.menuTweenScale;
    tweens.clear();

    options = std::make_unique<scene::Model>();
    if (!options->load(context.assets->modelPath("x", "options.x"), *context.textures)) {
        logWarn("menu: options.glb missing");
        // A fresh empty model replaces the failed one, so `options` stays non-null for
        // optionsNode, which dereferences it.
        options = std::make_unique<scene::Model>();
    }
    optionsDrawer.setModel(options.get());

    // This order must match OptionsObject: doors 0 to 3, then the title 4, then the bars 5 to 9. A
    // missing node still gets an object, so the later indices do not shift.
    for (const char* door : {"porta01", "porta02", "porta03", "porta04"}) {
        addOptionsObject(door);
    }
    tweens.show(DoorTopObject);
    tweens.show(DoorBottomObject);
    tweens.show(addOptionsObject("titolo"));

    loadBar(context, playersBar, "options_players2.x", "barra06", 3);
    logInfo("menu: players bar {} sides, {} players", playersBar.sides, maxPlayers);
    loadBar(context, controlsBar, "options_controls2.x", "barra07", 3);
    logInfo("menu: controls bar {} sides, {} players", controlsBar.sides, maxPlayers);

    for (int i = 1; i <= 5; ++i) {
        // Bar i becomes object i + 4, so bars 3 and 5 are PlayersBarObject and ControlsBarObject.
        // Both loadBar calls must come before this loop, which reads their nodes and rest
        // matrices.
        const BarModel* own = i == 3 ? &playersBar : (i == 5 ? &controlsBar : nullptr);
        if (own != nullptr && own->model) {
            tweens.add(own->node, own->drawer.rest().world[size_t(own->node)], 0, 0, 0, 0, 0, 0);
        } else {
            addOptionsObject(fmt::format("barra0{}", i).c_str());
        }
    }
    // The players and controls bars start half a turn round.
    tweens.turnToUniform(PlayersBarObject, 0, 0, kPi, 0, false, false, false, true);
    tweens.turnToUniform(ControlsBarObject, 0, 0, kPi, 0, false, false, false, true);

    // setTargets also zeroes the stored angles, so it has to precede the title's slant below;
    // afterwards the matrix would stay slanted while its angle read 0.
    tweens.setTargets(DoorTopObject, 1.8f, 0, 0, 0, 0, 0);
    tweens.setTargets(DoorBottomObject, 0, -1.8f, 0, 0, 0, 0);
    tweens.setTargets(DoorRightObject, 0, 0, 2.3f * spread, 0, 0, 0);
    tweens.setTargets(DoorLeftObject, 0, 0, 0, -2.3f * spread, 0, 0);
    tweens.setTargets(TitleObject, 1.8f, 0, 0, 0, 0, 0);
    // Distance and speed grow by the same factor, so the side doors take equally long at any
    // positive spread.
    tweens[DoorRightObject].scale = spread;
    tweens[DoorLeftObject].scale = spread;

    titleShot = readTitleShot(titleShotColour);
    if (!titleShot) {
        // The title hangs at a slant and swings.
        tweens.swing(TitleObject, 0, 0, kPi / 20, 0, 0, 0.003f, true);
        // Starts the pendulum at its limit, kPi / 20 or 9 degrees. From angle 0 with velocity 0 it
        // would never begin to move.
        tweens.turnTo(TitleObject, 0, 0, kPi / 20, 0, 0, 0.003f, false, false, false, true);
    }

    houseNode = optionsNode("casa01");
    streetNode = optionsNode("strada01");
    pavementNode = optionsNode("marciapied");
    knobBaseNode = optionsNode("basebotton");
    knobNode = optionsNode("bottone01");
    knobs.init(restMatrix(knobBaseNode), restMatrix(knobNode), {0, 0, 1});
}

int OptionsScene::optionsNode(const char* name) const {
    const int node = options->findNode(name);
    if (node < 0) {
        logWarn("menu: options.x has no '{}'", name);
    }
    return node;
}

int OptionsScene::addOptionsObject(const char* name) {
    const int node = optionsNode(name);
    return tweens.add(node, restMatrix(node), 0, 0, 0, 0, 0, 0);
}

// A node index is valid only in the model it came from, so this test mirrors the choice load makes
// for the same bars.
const NodeDrawer& OptionsScene::drawerOf(int object) const {
    if (object == PlayersBarObject && playersBar.model) return playersBar.drawer;
    if (object == ControlsBarObject && controlsBar.model) return controlsBar.drawer;
    return optionsDrawer;
}

// The bar is first reset to the fallback, and filled only once the file, the model and the node
// are all there. Each early return thus leaves a null model, node -1 and 5 sides. maxPlayers must
// be set beforehand.
void OptionsScene::loadBar(GameContext& context, BarModel& bar, const char* file, const char* node, int sides) {
    bar.model.reset();
    bar.drawer.setModel(nullptr);
    bar.node = -1;
    bar.sides = 5;
    if (maxPlayers != 2) {
        return;
    }
    const std::filesystem::path path = context.assets->modelPath("x", file);
    if (!assetExists(path)) {
        return;
    }
    auto model = std::make_unique<scene::Model>();
    if (!model->load(path, *context.textures)) {
        return;
    }
    const int found = model->findNode(node);
    if (found < 0) {
        return;
    }
    bar.model = std::move(model);
    bar.drawer.setModel(bar.model.get());
    bar.node = found;
    bar.sides = sides;
}

// Reads the drawer's rest pose, so optionsDrawer needs its model set first. A node of -1 gives the
// identity.
Mat4 OptionsScene::restMatrix(int node) const {
    const std::vector<Mat4>& world = optionsDrawer.rest().world;
    return node >= 0 && size_t(node) < world.size() ? world[size_t(node)] : Mat4();
}

}  // namespace vexa::frontend
