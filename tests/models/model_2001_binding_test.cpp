/*
 * Binds a Model2001Binding to a model in use and checks what it finds in the asset pack beneath
 * the overlay folder. A bind takes the model's name, looks for the base version of that file,
 * pairs the nodes of both models by name and works out a matrix per node that makes up for
 * differing rest placements. Whether the result is active then depends on the pipeline setting as
 * well. The overlay has to be set before the model in use is loaded, since the path is looked up
 * at that moment.
 */
#include "models/model_2001_binding.h"

#include "core/settings/settings.h"
#include "model_gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::scene {
namespace {

// Bindings get the address of the settings member, so a test can change renderPipeline after a
// bind and active() answers for the new value without another bind.
class Binding2001 : public test::ModelGlTest {
protected:
    void SetUp() override {
        test::ModelGlTest::SetUp();
    }
    void bind(Model2001Binding& binding, const Model& model, std::string_view name) {
        binding.bind(&assets, textures.get(), &settings, model, name);
    }
    // The model in use, as its users load it.
    std::unique_ptr<Model> inUse(const std::string& name) {
        // With an overlay set, modelPath leads to the overlay's file; that is why the sign loaded
        // here has a node "Arm" while the binding's own model has "ARM".
        auto model = std::make_unique<Model>();
        EXPECT_TRUE(model->load(assets.modelPath("x", name), *textures));
        return model;
    }

    Settings settings;
};

::testing::AssertionResult matrixNear(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-5f) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Binding2001, WithoutAnOverlayNothingIsBound) {
    auto sign = inUse("sign");
    test::LogCapture log;
    Model2001Binding binding;
    EXPECT_FALSE(binding.active());
    bind(binding, *sign, "sign");
    EXPECT_EQ(binding.model, nullptr);
    EXPECT_TRUE(binding.nodeMap.empty());
    for (const char* pipeline : {"classic", "modern", ""}) {
        settings.renderPipeline = pipeline;
        EXPECT_FALSE(binding.active()) << pipeline;
    }
    EXPECT_FALSE(log.contains("2001"));
}

TEST_F(Binding2001, TheOverlayModelGetsItsBaseVersionMatchedByName) {
    assets.setOverlay(test::packOverlay());
    auto sign = inUse("sign");
    ASSERT_EQ(sign->nodes.size(), 3u);
    EXPECT_EQ(sign->nodes[1].name, "Arm");
    test::LogCapture log;
    Model2001Binding binding;
    bind(binding, *sign, "sign");
    ASSERT_NE(binding.model, nullptr);
    EXPECT_TRUE(log.contains("[info ] sign: its 2001 model for the classic pipeline (2 of 3 nodes by name)"))
        << log.text();
    EXPECT_EQ(binding.model->nodes[1].name, "ARM");
    // An entry is the index of the node's partner in the other model, or -1 where no name matches.
    // "Arm" and "ARM" pair up, so the comparison ignores case.
    EXPECT_EQ(binding.nodeMap, (std::vector<int32_t>{0, 1, -1}));
    ASSERT_EQ(binding.fixes.size(), 3u);
    EXPECT_TRUE(matrixNear(binding.fixes[0], Mat4()));  // the board did not move
    EXPECT_TRUE(matrixNear(binding.fixes[2], Mat4()));  // no counterpart
    EXPECT_FALSE(matrixNear(binding.fixes[1], Mat4()));
    // At rest the moved arm's fix puts the 2001 arm at its own rest placement.
    EXPECT_TRUE(matrixNear(modelNodeRestMatrix(*sign, 1) * binding.fixes[1],
                           modelNodeRestMatrix(*binding.model, 1)));
    // Both models resolve their textures through the same cache, yet each must end up with its own
    // texture object.
    EXPECT_NE(binding.model->materials[0]->texture, sign->materials[0]->texture);

    EXPECT_TRUE(binding.active());
    settings.renderPipeline = "modern";
    EXPECT_FALSE(binding.active());
    settings.renderPipeline = "classic";
    EXPECT_TRUE(binding.active());

    // A model the overlay leaves alone: the second bind drops the first and binds nothing.
    auto flag = inUse("flag");
    bind(binding, *flag, "flag");
    EXPECT_EQ(binding.model, nullptr);
    EXPECT_TRUE(binding.nodeMap.empty());
    EXPECT_TRUE(binding.fixes.empty());
    EXPECT_FALSE(binding.active());
}

TEST_F(Binding2001, NoBaseFileOrABrokenOneLeavesItUnbound) {
    test::TempDir dir;
    const auto root = dir / "assets";
    const auto overlay = dir / "overlay";
    test::writeFile(root / "textures" / "index.json", R"({"textures": {}})");
    test::writeFile(root / "models" / "x" / "broken.glb", "not a model");
    const std::string sign = test::readFile(test::packModel("x/sign.glb"));
    // Both overlay files are valid copies of the sign. Only the base side differs: "broken" has a
    // base file that is plain text, "lonely" has none.
    test::writeFile(overlay / "models" / "x" / "broken.glb", sign);
    test::writeFile(overlay / "models" / "x" / "lonely.glb", sign);
    Assets own;
    ASSERT_TRUE(own.load(root));
    own.setOverlay(overlay);
    gl::TextureCache cache(&own);

    // One loaded model serves both binds, because the name passed to bind is what selects the base
    // file.
    Model inUseModel;
    ASSERT_TRUE(inUseModel.load(overlay / "models" / "x" / "lonely.glb", cache));
    test::LogCapture log;
    Model2001Binding binding;
    binding.bind(&own, &cache, &settings, inUseModel, "lonely");
    EXPECT_EQ(binding.model, nullptr);
    // A model without a base version is an ordinary case and stays silent; a base file that exists
    // but fails to load is worth the warning checked below.
    EXPECT_FALSE(log.contains("2001"));

    binding.bind(&own, &cache, &settings, inUseModel, "broken");
    EXPECT_EQ(binding.model, nullptr);
    EXPECT_FALSE(binding.active());
    EXPECT_TRUE(log.contains("[WARN ] broken: its 2001 model " + (root / "models" / "x" / "broken.glb").string() +
                             " did not load"))
        << log.text();
}

TEST_F(Binding2001, RestMatrixOfANegativeNodeIsTheIdentity) {
    auto sign = inUse("sign");
    EXPECT_TRUE(matrixNear(modelNodeRestMatrix(*sign, -1), Mat4()));
    // Elements 12 to 14 hold the translation, so the parent's placement and the node's own add up:
    // (0, 1, 0) + (0.6, 0, 0) = (0.6, 1, 0).
    const Mat4 arm = modelNodeRestMatrix(*sign, 1);
    EXPECT_NEAR(arm[12], 0.6f, 1e-6f);   // the root's (0, 1, 0) and the arm's own (0.6, 0, 0)
    EXPECT_NEAR(arm[13], 1.0f, 1e-6f);
}

}  // namespace
}  // namespace vexa::scene
