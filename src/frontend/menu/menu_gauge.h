// The option pages' gauges: a body, a dial and a needle from "menu_gauge.x" beside each setting's
// row, the needle turned by the row's value and the gauge lit while its row is selected.
#pragma once

#include "core/math/vec3.h"
#include "frontend/node_drawer.h"

#include <memory>
#include <vector>

namespace vexa {
struct GameContext;
}
namespace vexa::render {
struct MeshInstance;
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::frontend {

class MaterialOverrides;

// One gauge, filled and stepped by the option pages.
struct GaugeRow {
    int row = 0;            // the page's row id
    float y = 0.0f;         // the row's text height in the 640 x 480 frame
    float value = 0.0f;     // the needle: 0 to 1 at rest, a little beyond while its spring moves
    float velocity = 0.0f;  // the spring's
    float highlight = 0.0f; // 1 for the selected row, easing between
};

// The point at world depth z on the menu camera's ray through pixel (x, y) of the 640 x 480 frame.
Vec3 menuScreenPoint(float x, float y, float z);

class MenuGauge {
public:
    MenuGauge();
    ~MenuGauge();

    // Loads menu_gauge.x when it is there; a model without its three nodes is dropped.
    void load(GameContext& context);
    // Draws every row's gauge; material copies are tagged 200 + the row's place in the list.
    void submit(render::RenderWorld& world, const std::vector<GaugeRow>& rows, MaterialOverrides& overrides) const;
    // Recolours one of the gauge's mesh instances for a row with that highlight.
    void tint(render::MeshInstance& instance, bool body, float highlight, int tag, MaterialOverrides& overrides) const;

    std::unique_ptr<scene::Model> model;  // null when there is no gauge
    NodeDrawer drawer;
    int body = -1;
    int dial = -1;
    int needle = -1;
};

}  // namespace vexa::frontend
