// Power-ups: the score and life items that broken props and stage actions lay on the floor, and
// the labels (a points value or a heart) that rise and spin where one was taken.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "models/material.h"
#include "models/model_2001_binding.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vexa {
struct GameContext;
}
namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

class Hero;
struct StageWorld;

constexpr int kPowerUpTypes = 10;  // 0..4 points, 5..9 life
constexpr int kLabelTypes = 6;     // 0..4 the points labels, 5 the heart

// One item lying or taken, or one rising label.
struct PowerUpItem {
    int32_t type = 0;         // item: power-up type; label: label type
    int32_t id = 0;           // given by whoever laid the item
    float time = 0.0f;        // items: since taken; labels: age
    bool taken = false;       // items: fading out
    float spinRate = 0.016f;  // labels, radians a reference step
    Vec3 pos;                 // the item's floor point; a label's rising centre
    Mat4 transform;           // world matrix drawn
};

struct PowerUps {
    PowerUps();
    ~PowerUps();

    // Loads the model and the label materials and empties the lists; false without the model
    // (items are still recorded then, and nothing is drawn).
    bool load(GameContext& context);
    // Lays an item of type 0 to 9; another type, or a 201st item, is ignored.
    void spawn(int type, int id, const Vec3& pos);
    // The id of the first item not taken within 1.8 m (|dx| + |dy| + |dz|); -1 none.
    int find(const Vec3& p) const;
    // The taker takes the first untaken item of that id: the type, -1 when there is none.
    int take(StageWorld& world, int id, Hero& taker);
    static void givePoints(Hero& taker, StageWorld& world, int points);
    void update(float dt, float k);
    void draw(render::RenderWorld& out);

    std::unique_ptr<scene::Model> model;          // "powerups.x"
    scene::Model2001Binding binding;              // its classic-pipeline counterpart
    int32_t itemNodes[kPowerUpTypes];             // -1 when the model lacks the node
    int32_t labelNodes[kLabelTypes];
    Mat4 itemRest[kPowerUpTypes];                 // the nodes' rest world matrices
    Mat4 labelRest[kLabelTypes];
    scene::Material pointsLabel;                  // for the plain model
    scene::Material lifeLabel;
    scene::Material boundPointsLabel;             // for the bound model
    scene::Material boundLifeLabel;
    bool boundLabels = false;                     // the bound label materials were made
    std::vector<PowerUpItem> items;               // at most 200
    std::vector<PowerUpItem> labels;              // at most 200
    std::deque<scene::Material> drawMaterials;    // made by the last draw; stable addresses
};

}  // namespace vexa::gameplay
