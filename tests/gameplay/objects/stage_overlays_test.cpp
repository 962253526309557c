// The phase overlays on the frame's records: the fade's alpha, the title's and the game-over
// screen's cameras, fields and lights, the game-over prompt's blinking, and the pacing of a
// model's animation with a pipeline's stage extension.
#include "gameplay/objects/model_scene.h"
#include "models/model_data.h"
#include "objects_fixture.h"
#include "render/render_world.h"
#include "render/stage_extension.h"

#include <cmath>
#include <memory>
#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// A function that returns a value cannot use ASSERT_TRUE, so a failed load is recorded under the
// model's name and the model is returned all the same.
std::unique_ptr<scene::Model> packModel(HeadlessStage& run, const char* name) {
    auto model = std::make_unique<scene::Model>();
    EXPECT_TRUE(model->load(run.services.assets.modelPath("x", name), *run.services.textures)) << name;
    return model;
}

// Puts the title and game-over models into the stage by hand, so a test can take one away again.
// The rest pose is read from the title model and has to come after its loading.
struct Overlay {
    explicit Overlay(const json& d = packStage()) : run(stageOptions(d)) {
        run->titleModel = packModel(run, "stage1text.x");
        run->titlePose = run->titleModel->restPose();
        run->gameOverModel = packModel(run, "gameover.x");
    }
    // The reference is to the one render world of the services, which the next draw fills anew.
    // Read what is needed from a frame before drawing another.
    render::RenderWorld& draw(int phase) {
        run->phase = phase;
        run.draw();
        return run.services.renderWorld;
    }
    HeadlessStage run;
};

// The fade: the one quad of kind 6.
const render::Quad2D* fadeOf(const render::RenderWorld& w) {
    const render::Quad2D* found = nullptr;
    for (const render::Quad2D& q : w.quads) {
        if (q.kind == 6) {
            // A second fade is reported as a failure but does not end the search, so the last one
            // found is returned. Without a fade the result is null.
            EXPECT_EQ(found, nullptr);
            found = &q;
        }
    }
    return found;
}

// The alpha is the top byte of the colour. 999 is no possible alpha, so a missing fade fails
// against any expected value.
uint32_t fadeAlpha(const render::RenderWorld& w) {
    const render::Quad2D* q = fadeOf(w);
    return q ? q->colours[0] >> 24 : 999u;
}

// A description without the title camera, to see the defaults.
json noTitleCamera() {
    json d = packStage();
    d["intro"].erase("camera");
    return d;
}

// The fraction is held within 0 and 1 and the product is cut to a whole number: 1.7 gives 255,
// -0.2 gives 0, and 0.5 * 255 = 127.5 gives 127.
TEST(StageOverlays, TheEndFadeIsOneBlackQuadOverEverything) {
    const struct {
        float fraction;
        uint32_t alpha;
    } cases[] = {{1.7f, 255}, {1.0f, 255}, {-0.2f, 0}, {0.5f, 127}};
    for (const auto& c : cases) {
        Overlay o;
        render::RenderWorld& w = o.run.services.renderWorld;
        // drawEndFade is called directly, without the stage's own draw, so the list is emptied
        // here for the count of one quad to mean anything.
        w.clear();
        o.run->drawEndFade(w, c.fraction);
        ASSERT_EQ(w.quads.size(), 1u);
        const render::Quad2D& q = w.quads[0];
        // The whole colour is compared, not just its alpha, so red, green and blue have to be
        // zero.
        EXPECT_EQ(q.colours[0], c.alpha << 24) << c.fraction;
        EXPECT_EQ(q.colours[3], q.colours[0]);
        EXPECT_EQ(q.texture, o.run.services.textures->white());
        // The quad reaches 1000 units beyond the 640 by 480 screen on all four sides, so it still
        // covers the frame where the visible area is wider than that.
        EXPECT_EQ(q.points[0].x, -1000.0f);
        EXPECT_EQ(q.points[1].y, 1480.0f);
        EXPECT_EQ(q.points[2].x, 1640.0f);
        EXPECT_EQ(q.points[3].y, -1000.0f);
        EXPECT_EQ(q.blend, 2);
        EXPECT_EQ(q.anchor, 0.5f);
    }
    Overlay o;
    // 15 of 30 s is a fraction of 0.5 and so an alpha of 127 again, this time through the stage's
    // own draw. Play and the exit menu must not add a fade.
    o.run->endClock = 15.0f;  // half of stage1's timing.endStage
    EXPECT_EQ(fadeAlpha(o.draw(PhaseEnd)), 127u);
    EXPECT_EQ(fadeOf(o.draw(PhasePlay)), nullptr);
    EXPECT_EQ(fadeOf(o.draw(PhaseExitMenu)), nullptr);
}

// With f = clock / 40, held at 1, the alpha is 255 * (1 - f) and the eye stands at z = -3 - 6f. A
// clock of 55 therefore looks just like 40.
TEST(StageOverlays, TheTitleFadesInWhileItsCameraPullsBackAndNarrows) {
    const struct {
        float clock;  // of stage1's timing.startStage 40
        uint32_t alpha;
        float eyeZ;
        // The field of view does not narrow in a straight line. It is 90 degrees at the start, 60
        // halfway and 45 at the end, which fits pi / (2 + 2f); a straight blend would give 67.5 in
        // the middle.
        float fov;
    } cases[] = {{0.0f, 255, -3.0f, 1.5708f}, {20.0f, 127, -6.0f, 1.0472f}, {40.0f, 0, -9.0f, 0.7854f}, {55.0f, 0, -9.0f, 0.7854f}};
    for (const auto& c : cases) {
        Overlay o(noTitleCamera());
        o.run->startClock = c.clock;
        const render::RenderWorld& w = o.draw(PhaseStart);
        EXPECT_EQ(fadeAlpha(w), c.alpha) << c.clock;
        EXPECT_NEAR(w.secondCameraPos.z, c.eyeZ, 1e-4f) << c.clock;
        EXPECT_NEAR(w.secondCameraPos.y, 0.0f, 1e-4f);
        EXPECT_NEAR(w.secondProjection.m[5], 1.0f / std::tan(c.fov / 2.0f), 1e-3f) << c.clock;
        // Dividing m[0] by m[5] removes the field of view and leaves the aspect, which the
        // overlay's camera has to share with the stage's or the plate would look stretched.
        EXPECT_NEAR(w.secondProjection.m[0] / w.secondProjection.m[5], w.projection.m[0] / w.projection.m[5], 1e-6f);
        EXPECT_NEAR(w.overlayProgress, std::min(1.0f, c.clock / 40.0f), 1e-6f);
        EXPECT_TRUE(w.titleShowing);
        EXPECT_FALSE(w.gameOverShowing);
        // 40 / 25 = 1.6. The game-over screen's 6.0 below stands in the same relation to its 150.
        EXPECT_FLOAT_EQ(w.overlayTimeUnit, 1.6f);
        EXPECT_EQ(w.overlayLanguage, "en");
        EXPECT_TRUE(w.secondLights.empty());  // the title adds no light
        // The plate's instances all went to the second pass, lit, unfogged and opaque.
        ASSERT_EQ(w.secondMeshInstances.size(), 1u);
        const render::MeshInstance& plate = w.secondMeshInstances[0];
        // Compared by address: the instance has to point at the model's own primitive, which is
        // also how the loop below makes sure that the first pass does not draw the plate as well.
        EXPECT_EQ(plate.primitive, &o.run->titleModel->meshes[0].primitives[0]);
        EXPECT_TRUE(plate.material->lighting && plate.material->specularEnable && plate.material->depthWrite);
        EXPECT_FALSE(plate.material->fog);
        EXPECT_EQ(plate.material->blend, 0);
        EXPECT_EQ(plate.material->source, nullptr);
        for (const render::MeshInstance& m : w.meshInstances) {
            EXPECT_NE(m.primitive, plate.primitive);
        }
    }
    // Without a title model only the fade.
    Overlay bare(noTitleCamera());
    // The fade does not depend on the model and stays at full alpha for clock 0, while
    // titleShowing goes false with the model.
    bare.run->titleModel.reset();
    const render::RenderWorld& w = bare.draw(PhaseStart);
    EXPECT_EQ(fadeAlpha(w), 255u);
    EXPECT_FALSE(w.titleShowing);
    EXPECT_TRUE(w.secondMeshInstances.empty());
}

// Each key falls back on its own: eye to (0, 0, -3) and eyeDelta to (0, 0, -6). An eyeDelta of -2
// alone ends at -3 - 2 = -5. A text for the eye, a list of two numbers or a camera that is no
// object count as lacking.
TEST(StageOverlays, TheTitleCameraKeepsTheDefaultOfWhatItLacks) {
    const struct {
        json camera;
        Vec3 eyeAtTheEnd;
    } cases[] = {
        {json{{"eye", {0, 1.5, -3}}, {"eyeDelta", {0, 0, -6}}, {"target", {0, 1.5, 0}}}, {0, 1.5f, -9}},
        {json{{"eyeDelta", {0, 0, -2}}}, {0, 0, -5}},
        {json{{"eye", "high"}, {"eyeDelta", {1, 2}}}, {0, 0, -9}},
        {json("none"), {0, 0, -9}},
    };
    for (const auto& c : cases) {
        json d = packStage();
        d["intro"]["camera"] = c.camera;
        Overlay o(d);
        // At the end of the title the fraction is 1, so the camera stands at eye + eyeDelta and
        // one position checks both values.
        o.run->startClock = 40.0f;
        const render::RenderWorld& w = o.draw(PhaseStart);
        EXPECT_NEAR(w.secondCameraPos.x, c.eyeAtTheEnd.x, 1e-4f) << c.camera.dump();
        EXPECT_NEAR(w.secondCameraPos.y, c.eyeAtTheEnd.y, 1e-4f) << c.camera.dump();
        EXPECT_NEAR(w.secondCameraPos.z, c.eyeAtTheEnd.z, 1e-4f) << c.camera.dump();
    }
}

// With f = counter / 150 the eye stands at z = -6 - 2f and the alpha is 255 * f, so this screen
// grows dark where the title grows clear. The field of view stays that of the stage.
TEST(StageOverlays, TheGameOverCameraBacksAwayUnderOneLight) {
    const struct {
        float counter;  // of timing.gameOver 150
        float eyeZ;
        uint32_t alpha;
    } cases[] = {{0.0f, -6.0f, 0}, {75.0f, -7.0f, 127}, {150.0f, -8.0f, 255}};
    for (const auto& c : cases) {
        Overlay o;
        o.run->gameOverCounter = c.counter;
        o.run->gameOverSeconds = 2.0f;
        const render::RenderWorld& w = o.draw(PhaseGameOver);
        EXPECT_EQ(fadeAlpha(w), c.alpha);
        EXPECT_NEAR(w.secondCameraPos.z, c.eyeZ, 1e-4f) << c.counter;
        EXPECT_NEAR(w.secondProjection.m[5], 1.0f / std::tan(0.785375f / 2.0f), 1e-3f);  // stage1's render.fov
        EXPECT_TRUE(w.gameOverShowing);
        EXPECT_FLOAT_EQ(w.overlaySeconds, 2.0f);
        EXPECT_FLOAT_EQ(w.overlayTimeUnit, 6.0f);
        EXPECT_NEAR(w.overlayProgress, c.counter / 150.0f, 1e-6f);
        ASSERT_EQ(w.secondLights.size(), 1u);
        const render::Light& l = w.secondLights[0];
        // Type 3 is directional. The direction is compared as stored, not scaled to length 1.
        EXPECT_EQ(l.type, 3);
        EXPECT_EQ(l.direction.x, 1.0f);
        EXPECT_EQ(l.direction.y, -0.5f);
        EXPECT_EQ(l.direction.z, 1.0f);
        EXPECT_EQ(l.diffuse[0] + l.specular[1] + l.ambient[2], 2.0f);
        EXPECT_EQ(w.secondMeshInstances.size(), 1u);
    }
    Overlay bare;
    // Without the model its light is left out as well, but gameOverShowing stays true, unlike
    // titleShowing for a missing title model.
    bare.run->gameOverModel.reset();
    const render::RenderWorld& w = bare.draw(PhaseGameOver);
    EXPECT_TRUE(w.secondLights.empty());
    EXPECT_TRUE(w.gameOverShowing);
}

TEST(StageOverlays, TitleAndGameOverFramesReuseTheirMaterials) {
    // An idle title or game-over screen may stand for as long as the player waits.
    for (const int phase : {PhaseStart, PhaseGameOver}) {
        Overlay o;
        o.run->gameOverSeconds = 2.0f;
        const render::RenderWorld& first = o.draw(phase);
        ASSERT_FALSE(first.secondMeshInstances.empty()) << phase;
        // The first frame sets the measure. After it neither the materials kept in store nor those
        // in use by a frame may grow, or an idle screen would take more memory with each frame.
        const size_t stored = o.run->frameMaterials.stored();
        const size_t used = o.run->frameMaterials.used().size();
        for (int frame = 0; frame < 600; ++frame) {
            // The clocks move on by a quarter each frame, up to 149.75, so the camera and the fade
            // differ from frame to frame while the materials have to stay the same in number.
            o.run->gameOverCounter = std::min(150.0f, float(frame) / 4.0f);
            o.run->startClock = std::min(160.0f, float(frame) / 4.0f);
            o.draw(phase);
        }
        EXPECT_EQ(o.run->frameMaterials.stored(), stored) << phase;
        EXPECT_EQ(o.run->frameMaterials.used().size(), used) << phase;
        // the instances of the last frame point into its kept materials
        for (const render::MeshInstance& i : o.run.services.renderWorld.secondMeshInstances) {
            bool kept = false;
            for (const auto& owned : o.run->frameMaterials.used()) {
                // An instance holds a plain pointer to its material. It has to be one that the
                // frame's store owns, or it could outlive what it points to.
                kept = kept || owned.get() == i.material;
            }
            EXPECT_TRUE(kept) << phase;
        }
    }
}

// At exactly 3.5 s nothing shows yet. The text is there at 3.6 and 4.1, gone at 4.2 and back at
// 4.65.
TEST(StageOverlays, TheContinuePromptShowsFromThreeAndAHalfSecondsAndBlinks) {
    const struct {
        bool prompt;
        float seconds;
        bool shown;
        // The font is built when the prompt is first due, not with the stage. At 4.2 s the text is
        // in its dark phase but the font exists, so building comes before the blinking is decided.
        // With the prompt switched off it is not built at all.
        bool fontBuilt;
    } cases[] = {{true, 3.5f, false, false}, {true, 3.6f, true, true},  {true, 4.1f, true, true},
                 {true, 4.2f, false, true},  {true, 4.65f, true, true}, {false, 5.0f, false, false}};
    for (const auto& c : cases) {
        Overlay o;
        o.run.services.context.gameplayChanges.continuePrompt = c.prompt;
        o.run->gameOverSeconds = c.seconds;
        const render::RenderWorld& w = o.draw(PhaseGameOver);
        int text = 0;
        for (const render::Quad2D& q : w.quads) {
            // Kind 4 is text. The fade's quad is in the same list and must not be counted or
            // measured.
            if (q.kind == 4) {
                ++text;
                EXPECT_LE(q.points[1].y, 436.5f);
                EXPECT_GE(q.points[0].y, 420.0f);
            }
        }
        EXPECT_EQ(text > 0, c.shown) << c.prompt << " " << c.seconds;
        EXPECT_EQ(o.run->gameOverFontBuilt, c.fontBuilt) << c.prompt << " " << c.seconds;
    }
}

// The pack's title moves in over 0 .. 0.5 s, stands until 1 s and tips away until 1.33 s.
TEST(StageOverlays, StyledTimePlaysTheOpeningAndClosingMovesInTheirStretches) {
    // The title's full length in seconds, 1.333. The moves meet it at 0.5 / 1.333 = 0.375 and 1 /
    // 1.333 = 0.75, the two fractions that the cases without settle and tail expect.
    const float b = 40.0f / 30.0f;
    const struct {
        bool still;        // every key of the first animation alike
        float settle, tail;
        float fraction, time;
        // With settle 0.2 and tail 0.1 the opening is over at fraction 0.2 and the closing starts
        // at 1 - 0.1 = 0.9, so 0.2 plays second 0.5 and 0.9 plays second 1. An animation that does
        // not move ignores both and reports 0 and -1.
        float first, second;
    } cases[] = {
        {true, 0, 0, 0.3f, 0.3f * b, 0.0f, -1.0f},
        {true, 0.2f, 0.1f, 1.0f, b, 0.0f, -1.0f},
        {false, 0, 0, 0.375f, 0.5f, 0.375f, 0.75f},
        {false, 0, 0, 0.1875f, 0.25f, 0.375f, 0.75f},
        {false, 0, 0, 0.75f, 1.0f, 0.375f, 0.75f},
        {false, 0, 0, 1.0f, b, 0.375f, 0.75f},
        {false, 0.2f, 0.1f, 0.2f, 0.5f, 0.2f, 0.9f},
        {false, 0.2f, 0.1f, 0.9f, 1.0f, 0.2f, 0.9f},
    };
    for (const auto& c : cases) {
        Overlay o;
        scene::Model& model = *o.run->titleModel;
        if (c.still) {
            for (scene::Channel& ch : model.animations.at(0).channels) {
                // Every key gets the value of the first, so nothing moves. The test for an empty
                // list is needed because the element would be read even when no value is assigned,
                // and the conditional yields a copy, so assign does not read from the list it
                // overwrites.
                ch.vec3Values.assign(ch.vec3Values.size(), ch.vec3Values.empty() ? Vec3{} : ch.vec3Values[0]);
                ch.quatValues.assign(ch.quatValues.size(), ch.quatValues.empty() ? Quat{} : ch.quatValues[0]);
            }
        }
        render::StageExtension ext;
        ext.settle = c.settle;
        ext.tail = c.tail;
        render::RenderWorld& w = o.run.services.renderWorld;
        w.stageExtension = &ext;
        KeyWarp warp;
        EXPECT_NEAR(styledTitleTime(w, model, c.fraction, b, warp), c.time, 1e-4f) << c.still << " " << c.fraction;
        EXPECT_NEAR(w.overlayTimeA, c.first, 1e-4f);
        EXPECT_NEAR(w.overlayTimeB, c.second, 1e-4f);
        // The extension lives on this loop's stack and goes before the render world does, so the
        // pointer is taken back first.
        w.stageExtension = nullptr;
    }
}

// Two easings with different results: 0.6 becomes 0.3 by halving and 0.36 by squaring, so a result
// tells which one was used.
float halve(float f) { return f / 2.0f; }
float square(float f) { return f * f; }

TEST(StageOverlays, TheWarpEasesTheOpeningAndClosingKeysAndInstancesCarryTheirMoveIn) {
    Overlay o;
    render::StageExtension ext;
    ext.easeIn = halve;
    ext.easeOut = square;
    render::RenderWorld& w = o.run.services.renderWorld;
    w.stageExtension = &ext;
    KeyWarp warp;
    // Called for the warp it fills in; the time it returns is not needed. The extension has to be
    // set before, as its easings are what the warp applies.
    styledTitleTime(w, *o.run->titleModel, 0.5f, 40.0f / 30.0f, warp);
    // The first argument is the place between two keys, the others are the times of these keys.
    // The times decide whether the stretch belongs to the opening, the stand or the closing.
    EXPECT_FLOAT_EQ(warp(0.6f, 0.0f, 0.5f), 0.3f);   // the opening move
    EXPECT_FLOAT_EQ(warp(0.6f, 1.0f, 1.33f), 0.36f);  // the closing move
    EXPECT_FLOAT_EQ(warp(0.6f, 0.5f, 1.0f), 0.6f);   // the stand between
    // A quarter second in, the plate has half its move in left.
    o.run->startClock = 0.1875f * 40.0f;
    o.draw(PhaseStart);
    ASSERT_EQ(w.secondMeshInstances.size(), 1u);
    // A clock of 7.5 of 40 is second 0.25 of a move that takes 0.5, so half is left. The value is
    // the plain share, not eased: halving would have left 0.75.
    EXPECT_NEAR(w.secondMeshInstances[0].spareFloat, 0.5f, 1e-3f);
    w.stageExtension = nullptr;
}

}  // namespace
}  // namespace vexa::test
