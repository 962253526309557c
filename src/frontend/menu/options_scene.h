// The menu's 3D set from the model "options.x": four doors, the hanging title, five bars that
// turn like carousels (the players and controls bars from models of their own when the edition
// has two players), the street, and the options panel's knobs; with the tweens that move them.
#pragma once

#include "frontend/menu/knob_bank.h"
#include "frontend/menu/tween_table.h"
#include "frontend/node_drawer.h"

#include <memory>

namespace vexa {
struct GameContext;
}
namespace vexa::scene {
class Model;
}

namespace vexa::frontend {

// The objects loadOptionsScene makes, by index in the tween table.
enum OptionsObject : int {
    DoorTopObject = 0,
    DoorBottomObject = 1,
    DoorRightObject = 2,
    DoorLeftObject = 3,
    TitleObject = 4,
    FirstBarObject = 5,     // barra01 .. barra05 are objects 5 .. 9
    PlayersBarObject = 7,
    OptionsBarObject = 8,
    ControlsBarObject = 9,
};

// A bar drawn from a model of its own, with its node and its number of sides.
struct BarModel {
    std::unique_ptr<scene::Model> model;  // null: the options.x bar is used
    NodeDrawer drawer;
    int node = -1;
    int sides = 5;
};

class OptionsScene {
public:
    OptionsScene();
    ~OptionsScene();

    // Loads the set and makes its ten objects, the title's swing and the knob bank's rest.
    void load(GameContext& context);
    // The node's index in options.x, or -1 after a warning.
    int optionsNode(const char* name) const;
    // Adds the node at its rest matrix (the identity when missing) with every move target 0.
    int addOptionsObject(const char* name);
    // The drawer of a tween object: the players or controls bar's own, else the options model's.
    const NodeDrawer& drawerOf(int object) const;

    std::unique_ptr<scene::Model> options;  // never null once loaded; empty when options.glb is missing
    NodeDrawer optionsDrawer;
    BarModel playersBar;
    BarModel controlsBar;
    int maxPlayers = 4;
    int houseNode = -1;     // "casa01"
    int streetNode = -1;    // "strada01"
    int pavementNode = -1;  // "marciapied"
    int knobBaseNode = -1;  // "basebotton"
    int knobNode = -1;      // "bottone01"
    bool titleShot = false;              // VEXA_TITLE_SHOT: only the title, on this colour
    float titleShotColour[3] = {0, 0, 0};
    float spread = 1.0f;                 // the doors' spread, the edition's menuTweenScale
    TweenTable tweens;
    KnobBank knobs;

private:
    void loadBar(GameContext& context, BarModel& bar, const char* file, const char* node, int sides);
    Mat4 restMatrix(int node) const;
};

}  // namespace vexa::frontend
