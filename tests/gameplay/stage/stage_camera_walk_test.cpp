// Detours on the pack's stage1, walked from the start with the default keys, every step seen
// through the stage's own camera: the hero's body and head never leave the picture, at 16:9 and
// at 4:3, at the reference step and at the long steps of a slow machine.
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vexa::gameplay {
namespace {

struct Leg {
    std::vector<std::string> keys;  // held together
    int frames;
};

struct Detour {
    const char* name;
    std::vector<Leg> legs;
};

// The largest |x| or |y| on the screen (1 at its edges) of a point seen by the stage's camera
// with the picture's height over its width.
float screenExtent(const Stage& s, const Vec3& p, float aspect) {
    const StageDef& def = *s.description;
    const Mat4 m = Mat4::perspective(def.number("render.fov", 0.785375f), aspect, def.number("render.near", 1.5f),
                                     def.number("render.far", 140.0f)) *
                   Mat4::lookAt(s.camera.eye, s.camera.target, {0.0f, 1.0f, 0.0f});
    const Vec3 q = m.transformPoint(p);
    return std::max(std::fabs(q.x), std::fabs(q.y));
}

TEST(StageCameraWalk, TheHeroStaysInThePictureThroughDetours) {
    // Right leads to the street's closed end behind the start, Left the way the stage goes; Up
    // and Down cross the street to the far wall and the kerb by the camera.
    const std::vector<Detour> detours = {
        {"right to the end, then left", {{{"Right"}, 500}, {{"Left"}, 500}}},
        {"right along the kerb, then left", {{{"Right", "Down"}, 400}, {{"Left"}, 500}}},
        {"right along the far wall, then left", {{{"Right", "Up"}, 400}, {{"Left"}, 500}}},
        {"right, then left to the kerb", {{{"Right"}, 400}, {{"Left", "Down"}, 500}}},
        {"right, then into the corner by the camera", {{{"Right"}, 400}, {{"Down"}, 400}}},
        {"down to the kerb, then left", {{{"Down"}, 300}, {{"Left"}, 500}}},
    };
    test::ScopedEnv seed("VEXA_SEED", "1234");
    for (const float dt : {0.0125f, 0.1f}) {
        for (const Detour& detour : detours) {
            test::HeadlessStage::Options options;
            options.load = true;
            test::HeadlessStage run(options);
            ASSERT_TRUE(run.loaded);
            Stage& s = *run;
            run.step(120);  // through the title, on guard
            float widest = 0.0f;
            for (const Leg& leg : detour.legs) {
                for (const std::string& key : leg.keys) {
                    ASSERT_TRUE(run.services.input.addScriptedEvent("key:" + key + ":" + std::to_string(leg.frames)));
                }
                for (int i = 0; i < leg.frames; ++i) {
                    run.step(1, dt);
                    const Hero& h = *s.world.heroes[0];
                    const Vec3& pelvis = h.pelvisPosition;
                    const Vec3 head{pelvis.x, pelvis.y + 0.9f, pelvis.z};
                    for (const Vec3& p : {pelvis, head}) {
                        for (const float aspect : {0.5625f, 0.75f}) {
                            widest = std::max(widest, screenExtent(s, p, aspect));
                        }
                    }
                }
            }
            EXPECT_LT(widest, 0.95f) << detour.name << ", steps of " << dt << " s";
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
