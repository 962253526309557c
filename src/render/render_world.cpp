/*
 * Resets what a frame has collected, so it must run before producers add anything, and pointers
 * into the emptied lists do not survive it.
 */
#include "render/render_world.h"

#include "models/material.h"

namespace vexa::render {

RenderWorld::RenderWorld() = default;
RenderWorld::~RenderWorld() = default;

void RenderWorld::clear() {
    // clear() keeps each list's capacity, so a steady frame allocates nothing.
    lights.clear();
    bakeLights.clear();
    meshInstances.clear();
    drawRecords.clear();
    quads.clear();
    propBoxes.clear();
    trailPoints.clear();
    effectModelPoints.clear();
    floorShadowPoints.clear();
    weaponRecords.clear();
    bloodDrops.clear();
    characterPoints.clear();
    hitFlashes.clear();
    pickupPoints.clear();
    rotorWash.clear();
    secondMeshInstances.clear();
    secondLights.clear();
    checkpointIndices.clear();
    // The preload lists, frameMaterials with its keys, visibleMeshBits and stageList8 are not
    // emptied here and keep their contents.
    stageList20.clear();
    // -1 lies outside the 0..1 range, so it differs from a screen at its very start.
    overlayProgress = -1.0f;
    overlayTimeA = -1.0f;
    overlayTimeB = -1.0f;
    titleShowing = false;
    overlayTimeUnit = -1.0f;
    gameOverShowing = false;
    demoEndShowing = false;
    overlaySeconds = 0.0f;
    endScreenBlock = EndScreenBlock{};
    backdropFlag = false;
    menuValue = 0;
    hiddenNames = nullptr;
}

}  // namespace vexa::render
