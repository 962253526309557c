/*
 * Pins down which RenderWorld values survive clear() and which return to their per-frame defaults,
 * then checks the defaults of a new world, light, draw record, quad and mesh instance. The first
 * test fills a world, clears it and compares; the others only construct objects and read them.
 * None of it draws, so no GL fixture is used. A member that moves between the kept and the cleared
 * group has to move in the first test too.
 */
#include "render/render_world.h"

#include "models/material.h"

#include <gtest/gtest.h>

namespace vexa::render {
namespace {

// Works in two groups, each set first and checked after the clear in the same order: settings that
// stay, then data that goes. The members get values unlike their defaults, because a default could
// not tell a kept value from a reset one.
TEST(RenderWorld, ClearKeepsTheFrameSettingsAndResetsThePerFrameData) {
    RenderWorld world;
    // One element stands for the whole matrix, and the check below reads the same index.
    world.view[12] = 3.0f;
    world.projection[0] = 2.0f;
    world.cameraPos = {1, 2, 3};
    world.clearColor[0] = 0.25f;
    world.clearColorEnabled = false;
    world.ambient = {0.1f, 0.2f, 0.3f};
    world.fogEnabled = true;
    world.fogColor = {1, 0, 0};
    world.fogStart = 2.0f;
    world.fogEnd = 9.0f;
    world.bakeAmbient = {0.5f, 0.5f, 0.5f};
    world.secondView[12] = 4.0f;
    world.secondCameraPos = {4, 5, 6};
    world.brightness = 100.0f;
    world.contrast = 0.5f;
    // Both extensions are only compared by address here, so an int and a subclass that does
    // nothing are enough.
    int marker = 0;
    struct NoExtension : CharacterExtension {
        void frame(const CharacterExtensionFrame&) override {}
    } extension;
    world.stageExtension = &marker;
    world.characterExtension = &extension;
    world.smoothCrossFades = true;
    world.frameDt = 0.016f;
    // These lists belong to the kept group: clear() must leave their contents alone, unlike the
    // lists in the next block.
    world.frameMaterials.resize(2);
    world.frameMaterialKeys = {7};
    world.visibleMeshBits = {0xF0F0};
    world.stageList8 = {8};
    world.pathParameter = 0.75f;
    world.overlayLanguage = "de";
    world.layout4x3 = false;

    // From here on everything set must be gone after the clear. The sizes themselves carry no
    // meaning, they only have to be above zero.
    world.lights.resize(3);
    world.bakeLights.resize(1);
    world.meshInstances.resize(4);
    world.drawRecords.resize(5);
    world.quads.resize(6);
    world.propBoxes.resize(1);
    world.trailPoints.resize(1);
    world.effectModelPoints.resize(1);
    world.floorShadowPoints.resize(1);
    world.weaponRecords.resize(1);
    world.bloodDrops.resize(1);
    world.characterPoints.resize(1);
    world.hitFlashes.resize(1);
    world.pickupPoints.resize(1);
    world.rotorWash.resize(1);
    world.secondMeshInstances.resize(1);
    world.secondLights.resize(1);
    world.checkpointIndices = {1, 2};
    world.stageList20.resize(1);
    world.overlayProgress = 0.5f;
    world.overlayTimeA = 1.0f;
    world.overlayTimeB = 2.0f;
    world.titleShowing = true;
    world.overlayTimeUnit = 6.0f;
    world.gameOverShowing = true;
    world.demoEndShowing = true;
    world.overlaySeconds = 3.0f;
    // The cleared block is -1, 0, 0 and 0, so all four of these values differ from what the check
    // expects.
    world.endScreenBlock = {4, 1, 12.0f, 1};
    world.backdropFlag = true;
    world.menuValue = 99;
    // Read while the list still holds its four instances. The comparison after the clear shows
    // that the storage is kept, so the next frame can refill the list without allocating;
    // replacing the vector with a new one would fail it.
    const size_t meshCapacity = world.meshInstances.capacity();

    world.clear();
    world.clear();  // twice is the same as once

    // Exact comparison of floats holds here because the values are stored and read back without
    // arithmetic.
    EXPECT_EQ(world.view[12], 3.0f);
    EXPECT_EQ(world.projection[0], 2.0f);
    EXPECT_EQ(world.cameraPos.z, 3.0f);
    EXPECT_EQ(world.clearColor[0], 0.25f);
    EXPECT_FALSE(world.clearColorEnabled);
    EXPECT_EQ(world.ambient.y, 0.2f);
    EXPECT_TRUE(world.fogEnabled);
    EXPECT_EQ(world.fogColor.x, 1.0f);
    EXPECT_EQ(world.fogStart, 2.0f);
    EXPECT_EQ(world.fogEnd, 9.0f);
    EXPECT_EQ(world.bakeAmbient.x, 0.5f);
    EXPECT_EQ(world.secondView[12], 4.0f);
    EXPECT_EQ(world.secondCameraPos.y, 5.0f);
    EXPECT_EQ(world.brightness, 100.0f);
    EXPECT_EQ(world.contrast, 0.5f);
    EXPECT_EQ(world.stageExtension, &marker);
    EXPECT_EQ(world.characterExtension, &extension);
    EXPECT_TRUE(world.smoothCrossFades);
    EXPECT_EQ(world.frameDt, 0.016f);
    EXPECT_EQ(world.frameMaterials.size(), 2u);
    EXPECT_EQ(world.frameMaterialKeys.size(), 1u);
    EXPECT_EQ(world.visibleMeshBits.size(), 1u);
    EXPECT_EQ(world.stageList8.size(), 1u);
    EXPECT_EQ(world.pathParameter, 0.75f);
    EXPECT_EQ(world.overlayLanguage, "de");
    EXPECT_FALSE(world.layout4x3);

    EXPECT_TRUE(world.lights.empty());
    EXPECT_TRUE(world.bakeLights.empty());
    EXPECT_TRUE(world.meshInstances.empty());
    EXPECT_EQ(world.meshInstances.capacity(), meshCapacity);
    EXPECT_TRUE(world.drawRecords.empty());
    EXPECT_TRUE(world.quads.empty());
    EXPECT_TRUE(world.propBoxes.empty());
    EXPECT_TRUE(world.trailPoints.empty());
    EXPECT_TRUE(world.effectModelPoints.empty());
    EXPECT_TRUE(world.floorShadowPoints.empty());
    EXPECT_TRUE(world.weaponRecords.empty());
    EXPECT_TRUE(world.bloodDrops.empty());
    EXPECT_TRUE(world.characterPoints.empty());
    EXPECT_TRUE(world.hitFlashes.empty());
    EXPECT_TRUE(world.pickupPoints.empty());
    EXPECT_TRUE(world.rotorWash.empty());
    EXPECT_TRUE(world.secondMeshInstances.empty());
    EXPECT_TRUE(world.secondLights.empty());
    EXPECT_TRUE(world.checkpointIndices.empty());
    EXPECT_TRUE(world.stageList20.empty());
    // Not everything clears to zero: the progress and the overlay times go back to -1, while
    // overlaySeconds goes back to 0. Zeroing the whole block would fail here.
    EXPECT_EQ(world.overlayProgress, -1.0f);
    EXPECT_EQ(world.overlayTimeA, -1.0f);
    EXPECT_EQ(world.overlayTimeB, -1.0f);
    EXPECT_FALSE(world.titleShowing);
    EXPECT_EQ(world.overlayTimeUnit, -1.0f);
    EXPECT_FALSE(world.gameOverShowing);
    EXPECT_FALSE(world.demoEndShowing);
    EXPECT_EQ(world.overlaySeconds, 0.0f);
    EXPECT_EQ(world.endScreenBlock.value, -1);
    EXPECT_EQ(world.endScreenBlock.flag, 0);
    EXPECT_EQ(world.endScreenBlock.seconds, 0.0f);
    EXPECT_EQ(world.endScreenBlock.mode, 0);
    EXPECT_FALSE(world.backdropFlag);
    EXPECT_EQ(world.menuValue, 0u);
}

TEST(RenderWorld, NewWorldIsAnOpaqueBlackFrameWithIdentityCamera) {
    const RenderWorld world;
    // Relies on a default Mat4 being the identity; the test compares with it and does not check it
    // separately.
    const Mat4 identity;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(world.view[i], identity[i]);
        EXPECT_EQ(world.projection[i], identity[i]);
    }
    EXPECT_EQ(world.clearColor[3], 1.0f);
    EXPECT_EQ(world.clearColor[0] + world.clearColor[1] + world.clearColor[2], 0.0f);
    EXPECT_TRUE(world.clearColorEnabled);
    EXPECT_EQ(world.fogEnd, 1.0f);
    EXPECT_EQ(world.overlayProgress, -1.0f);
    EXPECT_TRUE(world.layout4x3);
    EXPECT_EQ(world.contrast, 1.0f);
}

TEST(RenderWorld, DefaultLightIsAnEnabledWhiteDirectionalAlongZ) {
    const Light light;
    EXPECT_EQ(light.type, 3);
    EXPECT_EQ(light.enabled, 1);
    // The loop runs over four components, so alpha is covered as well: 1 in diffuse and specular,
    // 0 in ambient.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(light.diffuse[i], 1.0f);
        EXPECT_EQ(light.specular[i], 1.0f);
        EXPECT_EQ(light.ambient[i], 0.0f);
    }
    EXPECT_EQ(light.direction.x, 0.0f);
    EXPECT_EQ(light.direction.y, 0.0f);
    EXPECT_EQ(light.direction.z, 1.0f);
    // Larger than any scene distance, yet well inside what a float can hold, about 3.4e38.
    EXPECT_EQ(light.range, 1e30f);
    EXPECT_EQ(light.attenuation0, 1.0f);
}

TEST(RenderWorld, RecordDefaults) {
    // Three position floats, a 32-bit colour and two more floats make 12 + 4 + 8 = 24 bytes, so
    // there is no room for padding. A new member changes the size and fails here first.
    EXPECT_EQ(sizeof(DrawVertex), 24u);
    const DrawRecord record;
    // The defaults matter to callers that fill in only part of a record: recordOf and instanceOf
    // in the test geometry set neither the depth override nor the alpha scales, and so rely on -1
    // and 1.
    EXPECT_EQ(record.depthOverride, -1.0f);
    EXPECT_EQ(record.alphaScale, 1.0f);
    const Quad2D quad;
    EXPECT_EQ(quad.anchor, 0.5f);
    EXPECT_EQ(quad.texture, nullptr);
    const MeshInstance instance;
    EXPECT_EQ(instance.alphaScale, 1.0f);
    EXPECT_EQ(instance.lightness, 1.0f);
    EXPECT_EQ(instance.spareFloat, 1.0f);
    EXPECT_EQ(instance.boneCount, 0);
}

}  // namespace
}  // namespace vexa::render
