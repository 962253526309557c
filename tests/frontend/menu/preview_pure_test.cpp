/*
 * Checks the menu pieces that work on plain values: the preview's guard clock and mouth windows,
 * the skin list built from file names, and the mapping from a screen pixel to a point at a given
 * depth. Each test builds its own object, so no state passes from one to the next.
 */
#include "frontend/menu/hero_preview.h"
#include "frontend/menu/menu_gauge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::frontend {
namespace {

TEST(HeroPreview, TheGuardPlaysSixShortPassesThenALongOne) {
    HeroPreview preview;  // no model: only the clock runs
    std::vector<float> restarts;
    // One step is shorter than the 0.002 s tolerance. Eight restarts take 6 * 0.833 + 6.667 +
    // 0.833 = 12.5 s, inside the loop's limit of 20 s.
    const float dt = 1.0f / 600.0f;
    float t = 0.0f;
    for (int i = 0; i < 600 * 20 && restarts.size() < 8; ++i) {
        const float before = preview.guard.time;
        preview.update(dt);
        // The clock has already wrapped when the drop shows, so a pass's length is the time before
        // the update plus one step.
        t = before + dt;
        if (preview.guard.time < before) restarts.push_back(t);
    }
    ASSERT_EQ(restarts.size(), 8u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(restarts[size_t(i)], 0.833f, 0.002f) << i;
    EXPECT_NEAR(restarts[6], 6.667f, 0.002f);
    EXPECT_NEAR(restarts[7], 0.833f, 0.002f);
}

TEST(HeroPreview, TheMouthEasesOpenAndClosedInItsWindows) {
    HeroPreview preview;
    preview.mouthWindows["selected"] = {{1.0f, 1.5f}};
    EXPECT_FLOAT_EQ(preview.mouthOpening("selected", 1.0f), 0.0f);
    // The ramp lasts 0.08 s at both ends: 0.04 / 0.08 = 0.5 here, fully open from 1.08 to 1.42.
    EXPECT_NEAR(preview.mouthOpening("selected", 1.04f), 0.5f, 1e-4f);
    for (const float t : {1.08f, 1.25f, 1.42f}) EXPECT_NEAR(preview.mouthOpening("selected", t), 1.0f, 1e-4f) << t;
    EXPECT_FLOAT_EQ(preview.mouthOpening("selected", 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(preview.mouthOpening("guard", 1.2f), 0.0f);
    // Overlapping windows take the larger opening.
    preview.mouthWindows["selected"].push_back({1.02f, 1.2f});
    EXPECT_NEAR(preview.mouthOpening("selected", 1.04f), 0.5f, 1e-4f);
    EXPECT_NEAR(preview.mouthOpening("selected", 1.1f), 1.0f, 1e-4f);
}

TEST(SkinPictures, TakeTheHerosBitmapsButItsIntro) {
    SkinPictures skins;
    skins.collectFrom({"alfred.bmp", "max.bmp", "max2.bmp", "max2.tga", "maxintro.bmp"}, "max");
    EXPECT_EQ(skins.names, (std::vector<std::string>{"max.bmp", "max2.bmp"}));
    // A second call replaces the list, and a hero without a matching bitmap still gets one name,
    // so the list is not left empty.
    skins.collectFrom({"max.bmp"}, "bruce");
    EXPECT_EQ(skins.names, (std::vector<std::string>{"bruce.bmp"}));
}

TEST(SkinPictures, NextAndPreviousWrapAround) {
    SkinPictures three;
    three.names = {"a.bmp", "b.bmp", "c.bmp"};
    EXPECT_EQ(three.previous(), "c.bmp");
    EXPECT_EQ(three.next(), "a.bmp");
    SkinPictures one;
    one.names = {"only.bmp"};
    EXPECT_EQ(one.next(), "only.bmp");
    EXPECT_EQ(one.previous(), "only.bmp");
}

TEST(MenuGauge, TheScreenCentreLiesOnTheForwardLine) {
    // At z = 0 the depth from the eye is 4.5, so y = 1.5 - 4.5 * 0.07778 = 1.15.
    for (const float z : {-1.2286f, 0.0f, 2.0f}) {
        const Vec3 p = menuScreenPoint(320, 240, z);
        EXPECT_FLOAT_EQ(p.x, 0.0f);
        EXPECT_FLOAT_EQ(p.z, z);
        // On the line from the eye along (0, -0.0775436, 0.996989).
        EXPECT_NEAR(p.y, 1.5f - (z + 4.5f) * 0.0775436f / 0.996989f, 1e-5f);
    }
    EXPECT_GT(menuScreenPoint(525, 100, -1.2286f).x, 0.0f);
    EXPECT_GT(menuScreenPoint(320, 100, -1.2286f).y, menuScreenPoint(320, 300, -1.2286f).y);
}

}  // namespace
}  // namespace vexa::frontend
