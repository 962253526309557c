// What the hero selection keeps beside the menu's own scene: the stage backdrop with the placement
// of the menu's scene in it, its light factors and hide names, the markers' look and their
// drawing resources, the placed skin matrices and the warm-up's step.
#pragma once

#include "core/math/mat4.h"
#include "frontend/selection/selection_file.h"
#include "models/material.h"
#include "render/fx/sprite_set.h"
#include "render/render_records.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexa::frontend {

class StageBackdrop;

struct SelectionScene {
    SelectionScene();
    ~SelectionScene();

    std::shared_ptr<StageBackdrop> backdrop;  // empty: the menu's own scene only
    std::string stage;
    Mat4 placement;  // menu space into the stage's world
    float spot = 1.0f;
    float beam = 1.0f;
    std::vector<std::string> hide;
    MarkerLook marker;

    // A skinned instance's matrix list, by its address, moved by the placement.
    std::unordered_map<const Mat4*, std::vector<Mat4>> placedSkins;
    std::vector<const Mat4*> placedThisFrame;

    fx::SpriteSet::Handle markerSprites[4];
    gl::Texture* markerTexture = nullptr;
    bool markerLookedUp = false;
    scene::Material shadeMaterial;
    bool shadeReady = false;
    render::DrawVertex shadeVertices[4][4];

    int warmStep = 0;
    int warmFrames = 0;
};

}  // namespace vexa::frontend
