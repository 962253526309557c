/*
 * Checks what drawing a character puts into the RenderWorld: materials, passes, shading,
 * cross-fade weights and the bone matrices behind them. A typical test builds a Playroom, makes
 * "max", stands him in a clip, clears the frame and draws, then reads the mesh instances back.
 * Since a draw also leaves state on the character, such as the last drawn pose and the corpse
 * state, several tests draw more than once and depend on that order. The final test runs the same
 * simulation with and without drawing to show that gameplay stays the same.
 */
#include "playroom_fixture.h"

#include "gameplay/characters/corpse_state.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vexa::gameplay {
namespace {

using test::Playroom;

// Returns the same RenderWorld on every call, so a reference taken earlier sees the newest frame.
// Clearing first keeps instances of the previous draw out of the checks.
render::RenderWorld& frameOf(Playroom& room) {
    room.stage.services.renderWorld.clear();
    return room.stage.services.renderWorld;
}

// The setting takes effect at the next draw, so a test can switch pipelines between two draws of
// one character.
void useModernPipeline(Playroom& room) { room.stage.services.settings.renderPipeline = "modern"; }

// Whose primitive an instance draws: 1 the own model, 2 the legacy model.
int modelOf(const Character& c, const render::MeshInstance& instance) {
    // Instances point at the model's own primitives, so comparing addresses identifies the model.
    // Only the own model is searched: any other primitive counts as legacy when a legacy model is
    // loaded, and gives 0 when there is none.
    for (const scene::Mesh& mesh : c.model().meshes) {
        for (const scene::Primitive& p : mesh.primitives) {
            if (&p == instance.primitive) {
                return 1;
            }
        }
    }
    return c.assets->model2001 ? 2 : 0;
}

TEST(CharacterDraw, AFadeBlendsEveryMaterialAndNoFadeRestoresIt) {
    Playroom room;
    useModernPipeline(room);
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    c->setFade(0.5f);
    render::RenderWorld& rw = frameOf(room);
    c->draw(rw);
    ASSERT_FALSE(rw.meshInstances.empty());
    for (const render::MeshInstance& instance : rw.meshInstances) {
        // Half of 255 is 127.5, cut to 127 or 0x7F in the alpha byte; the colour bytes stay FF.
        EXPECT_EQ(instance.material->textureFactor, 0x7FFFFFFFu);
        EXPECT_EQ(instance.material->blend, 2);
        EXPECT_EQ(instance.material->alphaSource, 2);
        EXPECT_FALSE(instance.material->depthWrite);
        EXPECT_EQ(instance.pass, 1);
        EXPECT_EQ(instance.motionBlur, 0.0f);
        ASSERT_NE(instance.bones, nullptr);
        // The instance borrows the character's matrices instead of copying them, so the character
        // has to outlive the frame.
        EXPECT_EQ(instance.bones, c->drawPose.skin.data());
    }
    // A negative fade means no fade.
    c->setFade(-1.0f);
    c->motionBlurLevel = 0.25f;
    c->draw(frameOf(room));
    for (const render::MeshInstance& instance : rw.meshInstances) {
        // The instance's material lies inside the character's materials, so the pointer difference
        // is its index. baseMaterials runs parallel to that list and holds the values to return
        // to.
        const scene::Material& base = c->baseMaterials[size_t(instance.material - c->materials.data())];
        EXPECT_EQ(instance.material->textureFactor, base.textureFactor);
        EXPECT_EQ(instance.material->blend, base.blend);
        EXPECT_EQ(instance.material->alphaSource, base.alphaSource);
        EXPECT_EQ(instance.material->depthWrite, base.depthWrite);
        EXPECT_EQ(instance.pass, 0);
        EXPECT_EQ(instance.motionBlur, 0.25f);
        EXPECT_EQ(instance.lightness, 1.0f);
        EXPECT_EQ(instance.shaded, 0);
    }
    // The shadow and its box under the feet come with every draw.
    EXPECT_FALSE(rw.drawRecords.empty());
}

TEST(CharacterDraw, TheCorpseShadeSwitchDarkensToItsValue) {
    // Set before the room and the character exist, so the value is in place whichever of them
    // reads it.
    const test::ScopedEnv switchOn("VEXA_CORPSE_SHADE", "0.2");
    Playroom room;
    useModernPipeline(room);
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    c->darkness = 1.0f;
    render::RenderWorld& rw = frameOf(room);
    c->draw(rw);
    ASSERT_FALSE(rw.meshInstances.empty());
    // Full darkness takes lightness from 1 to 0, and shade carries the floor that the switch asks
    // for.
    EXPECT_EQ(rw.meshInstances[0].lightness, 0.0f);
    EXPECT_FLOAT_EQ(rw.meshInstances[0].shade, 0.2f);
    EXPECT_EQ(rw.meshInstances[0].shaded, 1);
}

TEST(CharacterDraw, WithoutTheSwitchTheGameContextsShadeHolds) {
    Playroom room;
    useModernPipeline(room);
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    c->darkness = 1.0f;
    render::RenderWorld& rw = frameOf(room);
    c->draw(rw);
    ASSERT_FALSE(rw.meshInstances.empty());
    EXPECT_FLOAT_EQ(rw.meshInstances[0].shade, 0.7f);
    // Under the classic pipeline with a classic opacity the darkening is left out.
    room.stage.services.settings.renderPipeline = "classic";
    // Darkness is still 1 here, so the lightness of 1 below comes from the pipeline and the
    // opacity, not from a reset. The opacity reaches the alpha byte like a fade: 0.5 gives 0x7F.
    c->classicOpacity = 0.5f;
    c->draw(frameOf(room));
    EXPECT_EQ(rw.meshInstances[0].lightness, 1.0f);
    EXPECT_EQ(rw.meshInstances[0].material->textureFactor, 0x7FFFFFFFu);
}

TEST(CharacterDraw, AModelWithoutMaterialsDrawsNothingAndReadsNothingPastItsList) {
    Playroom room;
    useModernPipeline(room);
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    // Both lists are emptied because they are indexed in parallel, while the primitives still
    // refer to materials by position.
    c->materials.clear();
    c->baseMaterials.clear();
    render::RenderWorld& rw = frameOf(room);
    c->draw(rw);
    EXPECT_TRUE(rw.meshInstances.empty());
}

struct CorpseCase {
    float age;
    bool smooth;
    float own;     // the own model's weight, or 9 when it is not drawn
    float legacy;  // the legacy model's, or 9
};

TEST(CharacterDraw, ACorpseCrossFadesToItsLegacyModel) {
    // Without smooth fades the models swap at once, somewhere between 5.19 and 5.21. With them the
    // change runs from 5.0 to 5.4: at 5.2 it is half done, 0.2 / 0.4 = 0.5, and the sign tells the
    // two sides apart, -0.5 for the own model and 0.5 for the legacy one. A weight of 0 marks a
    // model drawn alone.
    const CorpseCase cases[] = {
        {5.1f, false, 0.0f, 9.0f}, {5.19f, false, 0.0f, 9.0f}, {5.21f, false, 9.0f, 0.0f},
        {5.0f, true, 0.0f, 9.0f},  {5.2f, true, -0.5f, 0.5f},  {5.4f, true, 9.0f, 0.0f},
    };
    for (const CorpseCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.age << (k.smooth ? " smooth" : ""));
        // Each case needs a fresh room, because a corpse keeps the pose of its first drawn frame.
        Playroom room(true);
        auto c = room.make("max");
        ASSERT_TRUE(c->assets->model2001);
        Playroom::standAt(*c, {0, 0, 0}, "guard");
        c->isCorpse = 1;
        c->corpseAge = k.age;
        render::RenderWorld& rw = frameOf(room);
        rw.smoothCrossFades = k.smooth;
        c->draw(rw);
        // Both start at the value for "not drawn", so a model without instances matches the 9 in
        // the table.
        float own = 9.0f, legacy = 9.0f;
        for (const render::MeshInstance& instance : rw.meshInstances) {
            (modelOf(*c, instance) == 1 ? own : legacy) = instance.crossFadeWeight;
        }
        EXPECT_NEAR(own, k.own, 1e-5f);
        EXPECT_NEAR(legacy, k.legacy, 1e-5f);
        EXPECT_TRUE(c->corpseDrawn);
    }
}

TEST(CharacterDraw, LaterCorpseFramesAreFrozen) {
    Playroom room(true);
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    c->draw(frameOf(room));
    c->isCorpse = 1;
    c->draw(frameOf(room));
    // Copies, not references: the later draws work on the same vectors.
    const std::vector<Mat4> drawn = c->drawPose.world;
    const std::vector<Mat4> last = c->lastDrawnWorld;
    // Moves the gameplay pose away after the first corpse frame. If a later draw took it up, the
    // byte comparisons below would fail at once.
    Playroom::standAt(*c, {1, 0, 0}, "walk", 0.3f);
    // The ages lie before, within and after the cross-fade, so the freeze is checked on both sides
    // of the model change.
    for (float age : {1.0f, 5.1f, 5.3f, 6.0f}) {
        c->corpseAge = age;
        c->draw(frameOf(room));
        EXPECT_EQ(std::memcmp(c->drawPose.world.data(), drawn.data(), drawn.size() * sizeof(Mat4)), 0);
        EXPECT_EQ(std::memcmp(c->lastDrawnWorld.data(), last.data(), last.size() * sizeof(Mat4)), 0);
    }
    EXPECT_TRUE(c->corpseState->opaqueTraced);
}

TEST(CharacterDraw, UnderTheClassicPipelineTheLivingWearTheLegacyModel) {
    Playroom room(true);
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    render::RenderWorld& rw = frameOf(room);
    c->draw(rw);
    ASSERT_FALSE(rw.meshInstances.empty());
    for (const render::MeshInstance& instance : rw.meshInstances) {
        EXPECT_EQ(modelOf(*c, instance), 2);
        EXPECT_EQ(instance.crossFadeWeight, 0.0f);
        // The legacy model has a pose of its own, kept in corpseState even while the character
        // lives, so the bones do not come from drawPose.
        EXPECT_EQ(instance.bones, c->corpseState->legacyPose.skin.data());
    }
}

TEST(CharacterDraw, ABlendRequestEasesFromTheLastDrawnPose) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    // This draw supplies the pose the blend starts from; the request below eases from what was
    // last drawn, not from the previous gameplay pose.
    c->draw(frameOf(room));
    const std::vector<Mat4> from = c->drawPose.world;
    Playroom::standAt(*c, {0, 0, 0}, "punch1", 0.2f);
    c->poseBlendRequest = 1;
    c->poseBlendTime = 0.2f;
    c->draw(frameOf(room));
    EXPECT_EQ(c->poseBlendLeft, 0.2f);
    EXPECT_EQ(std::memcmp(c->drawPose.world.data(), from.data(), from.size() * sizeof(Mat4)), 0);  // w = 0
    // The remaining time is set by hand to reach the middle of the blend: 0.1 of 0.2 left gives a
    // weight of 0.5.
    c->poseBlendLeft = 0.1f;
    c->draw(frameOf(room));
    scene::Pose target = c->pose;
    // The gameplay pose lacks the model offset that the drawn matrices include, so it is added to
    // the translation, elements 12 to 14, before comparing.
    for (Mat4& m : target.world) {
        m.m[12] += c->modelOffset.x;
        m.m[13] += c->modelOffset.y;
        m.m[14] += c->modelOffset.z;
    }
    for (size_t n = 0; n < from.size(); ++n) {
        for (int k = 0; k < 16; ++k) {
            // The matrices are mixed element by element, so halfway each of the 16 numbers is the
            // plain average of start and target.
            EXPECT_NEAR(c->drawPose.world[n].m[k], 0.5f * (from[n].m[k] + target.world[n].m[k]), 1e-5f);
        }
    }
}

TEST(CharacterDraw, MotionBlurHoldsOverItsWholeInterval) {
    Playroom room;
    auto c = room.make("max");
    c->currentClip = c->clipOrdinal("kick1");
    ASSERT_GE(c->currentClip, 0);
    // Pairs of clip time and expected blur. The value is still the full 0.6 at 0.35 and gone at
    // 0.36, so it neither ramps nor fades inside the interval.
    const float cases[][2] = {{0.1f, 0.6f}, {0.35f, 0.6f}, {0.36f, 0.0f}, {0.05f, 0.0f}};
    for (const auto& k : cases) {
        c->currentTime = k[0];
        EXPECT_FLOAT_EQ(c->motionBlurNow(), k[1]) << k[0];
    }
    // An ordinal beyond the clip list must give no blur instead of reading past its end.
    c->currentClip = 999;
    EXPECT_EQ(c->motionBlurNow(), 0.0f);
}

TEST(CharacterDraw, ABlowSourceIsTheNodesPointInTheWorld) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {2, 0, 1}, "guard");
    HitSphere s;
    s.node = c->rHandBone;
    const Vec3 hand = c->blowSourcePoint(s);
    EXPECT_NEAR(hand.x, c->bonePosition(c->rHandBone).x, 1e-6f);
    s.hasOffset = true;
    s.offset = {0, -0.05f, 0};
    const Vec3 off = c->blowSourcePoint(s);
    // The offset turns with the hand, so its direction depends on the clip; only its length of
    // 0.05 is fixed.
    EXPECT_NEAR((off - hand).length(), 0.05f, 1e-5f);
    s.node = -1;
    s.hasOffset = false;
    // Without a node the point falls back to the model offset.
    EXPECT_EQ(c->blowSourcePoint(s).x, c->modelOffset.x);
}

struct RecordingExtension : render::CharacterExtension {
    void frame(const render::CharacterExtensionFrame& f) override {
        ++calls;
        // Copies the frame struct, but pointers in it such as world still refer to the character's
        // arrays and are valid only as long as those are.
        last = f;
    }
    int calls = 0;
    render::CharacterExtensionFrame last;
};

TEST(CharacterDraw, TheCharacterExtensionSeesThePlacedSkeleton) {
    Playroom room;
    useModernPipeline(room);
    auto c = room.make("max");
    Playroom::standAt(*c, {3, 0, 0}, "guard");
    RecordingExtension extension;
    render::RenderWorld& rw = frameOf(room);
    rw.characterExtension = &extension;
    c->draw(rw);
    EXPECT_EQ(extension.calls, 0);  // no effect values yet
    // One value other than zero is enough for the extension to be called.
    c->extensionValues[1] = 0.5f;
    c->shadowHeight = 0.3f;
    c->draw(rw);
    ASSERT_EQ(extension.calls, 1);
    const render::CharacterExtensionFrame& f = extension.last;
    EXPECT_EQ(f.world, c->drawPose.world.data());
    EXPECT_EQ(f.nodeCount, int32_t(c->drawPose.world.size()));
    EXPECT_EQ(f.skinCount, int32_t(c->drawPose.skin.size()));
    // The chains arrive as one flat list with three entries per limb: limb 2, entry 0 sits at 2 *
    // 3 + 0 = 6.
    EXPECT_EQ(f.limbChains[6], c->limbChains[2][0]);
    // The floor handed over lies 0.012 below the shadow height, here at 0.288.
    EXPECT_FLOAT_EQ(f.floorHeight, 0.3f - 0.012f);
    EXPECT_EQ(f.values[1], 0.5f);
    EXPECT_EQ(f.scratchCount, 72);
    EXPECT_NEAR(f.world[c->pelvisBone].m[12], c->bonePosition(c->pelvisBone).x, 1e-5f);
}

TEST(CharacterDraw, DrawingChangesNoGameplayState) {
    // Each run builds its own room, so both start alike and differ only in the draw calls. The
    // character walks from x = 2.4 to 2.79 in 40 steps.
    const auto run = [](bool drawn) {
        Playroom room(true);
        auto c = room.make("max");
        for (int i = 0; i < 40; ++i) {
            Playroom::standAt(*c, {2.4f + 0.01f * float(i), 0.0f, 0.0f}, "walk", 0.0125f * float(i));
            room.lift(*c, 1, true, 0.0f);
            c->updateSprings(0.0f);
            if (drawn) {
                c->draw(frameOf(room));
            }
        }
        // Returns copies, since the room and the character end with the run. It takes pose, not
        // drawPose, because drawing is allowed to change the latter.
        return std::make_pair(room.stage.digest(), c->pose.world);
    };
    const auto with = run(true);
    const auto without = run(false);
    EXPECT_EQ(with.first, without.first);
    ASSERT_EQ(with.second.size(), without.second.size());
    // Compared byte for byte: even a rounding difference would mean that drawing had reached the
    // simulation.
    EXPECT_EQ(std::memcmp(with.second.data(), without.second.data(), with.second.size() * sizeof(Mat4)), 0);
}

}  // namespace
}  // namespace vexa::gameplay
