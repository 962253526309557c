/*
 * Checks the render-state values that the material makers write. makeMaterial gives the plain
 * base, and five further makers are compared with a table of the fields in which they differ. The
 * makers write into a material that the caller owns, so the checks read that same object
 * afterwards.
 */
#include "render/fx/effect_materials.h"

#include <gtest/gtest.h>

namespace vexa::fx {
namespace {

TEST(EffectMaterials, BaseIsUnlitFoglessAndReplacesEverything) {
    scene::Material material;
    // These fields start with values the base does not use, so the checks pass only if
    // makeMaterial overwrites them rather than leaving them alone.
    material.technique = "old";
    material.power = 7.0f;
    material.blend = 4;
    material.sphereMap = true;
    material.spare2 = 3.0f;
    makeMaterial(material, "fx.test");
    EXPECT_EQ(material.name, "fx.test");
    EXPECT_TRUE(material.technique.empty());
    EXPECT_EQ(material.texture, nullptr);
    EXPECT_EQ(material.power, 0.0f);
    EXPECT_EQ(material.diffuse[3], 1.0f);
    EXPECT_EQ(material.ambient[0], 1.0f);
    EXPECT_EQ(material.specular[0], 0.0f);
    EXPECT_EQ(material.emissive[2], 0.0f);
    EXPECT_EQ(material.textureFactor, 0xFFFFFFFFu);
    EXPECT_FALSE(material.lighting);
    EXPECT_FALSE(material.fog);
    EXPECT_FALSE(material.specularEnable);
    EXPECT_FALSE(material.twoSided);
    EXPECT_TRUE(material.depthWrite);
    EXPECT_EQ(material.blend, 0);
    EXPECT_EQ(material.colorOp, 0);
    EXPECT_EQ(material.alphaSource, 1);
    // 0.0313725 is 8 / 255, the same threshold that the five looks are checked for.
    EXPECT_NEAR(material.alphaRef, 0.0313725f, 1e-7f);
    EXPECT_FALSE(material.alphaTest);
    EXPECT_FALSE(material.sphereMap);
    EXPECT_FALSE(material.prelit);
    EXPECT_FALSE(material.ownTexture);
    EXPECT_EQ(material.spare2, 1.0f);
}

// One expected row: the maker to call and the values it must leave behind. What the five looks
// have in common is checked in the loop instead.
struct Look {
    void (*make)(scene::Material&);
    const char* name;
    const char* technique;
    bool depthWrite;
    int blend;
    int colorOp;
    int alphaSource;
    bool alphaTest;
    bool fog;
};

TEST(EffectMaterials, TheFiveLooks) {
    // Only the box shadow writes depth, only the skydome takes fog, and only rain has the alpha
    // test and alpha source 0.
    const Look looks[] = {
        {makeBoxShadowMaterial, "fx.box_shadow", "KOVR_1L", true, 0, 2, 1, false, false},
        {makeParticlesMaterial, "fx.particles_additive", "", false, 3, 0, 1, false, false},
        {makeRainMaterial, "fx.rain", "KOVR_1LTAtx", false, 2, 0, 0, true, false},
        {makeSkydomeMaterial, "fx.skydome", "", false, 0, 0, 1, false, true},
        {makeSpriteMaterial, "fx.sprite_additive", "KOVR_1LTSpt", false, 3, 0, 1, false, false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        scene::Material material;
        look.make(material);
        EXPECT_EQ(material.name, look.name);
        EXPECT_EQ(material.technique, look.technique);
        EXPECT_EQ(material.depthWrite, look.depthWrite);
        EXPECT_EQ(material.blend, look.blend);
        EXPECT_EQ(material.colorOp, look.colorOp);
        EXPECT_EQ(material.alphaSource, look.alphaSource);
        EXPECT_EQ(material.alphaTest, look.alphaTest);
        EXPECT_EQ(material.fog, look.fog);
        EXPECT_FALSE(material.lighting);
        EXPECT_FLOAT_EQ(material.alphaRef, 8.0f / 255.0f);
        EXPECT_EQ(material.texture, nullptr);
    }
}

}  // namespace
}  // namespace vexa::fx
