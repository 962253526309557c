/*
 * Checks the slot that draws short-lived copies of one effect model, and the helpers it draws
 * with. Loading collects the model's mesh nodes and sets the number of instances; place() fills
 * them in turn, and draw() turns them into mesh instances with one faded material for each
 * instance and node. Those mesh instances point into the slot's own material list, so the list
 * must not move while it is filled and must outlive the use of the render world. The last tests
 * call the node helpers and the matrix correction directly.
 */
#include "gameplay/objects/gfx_model_slot.h"
#include "gameplay/objects/node_submit.h"

#include "core/assets/assets.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

// The opacity is the top byte of the 0xAARRGGBB texture factor.
uint32_t alphaOf(const scene::Material& m) { return m.textureFactor >> 24; }

TEST(GfxModelSlot, LoadsTheMeshNodesAndTheirReach) {
    test::HeadlessServices services;
    GfxModelSlot slot;
    ASSERT_TRUE(slot.load(services.context, "poligonalgfx2.x", 6, 0.11f));
    EXPECT_FALSE(slot.meshNodes.empty());
    EXPECT_EQ(slot.instances.size(), 6u);
    EXPECT_EQ(slot.growth, 0.11f);
    EXPECT_GT(slot.radius, 0.0f);
    GfxModelSlot missing;
    // A failed load leaves the model null, and drawing such a slot adds nothing, so a caller may
    // go on without the model.
    EXPECT_FALSE(missing.load(services.context, "nosuchmodel.x", 6, 0.11f));
    EXPECT_FALSE(missing.model);
    render::RenderWorld rw;
    missing.draw(rw);
    EXPECT_TRUE(rw.meshInstances.empty());
}

TEST(GfxModelSlot, InstancesFadeOverTheirLifetime) {
    test::HeadlessServices services;
    GfxModelSlot slot;
    ASSERT_TRUE(slot.load(services.context, "poligonalgfx2.x", 6, 0.11f));
    // The last two arguments are the glow flag and its value; just this first instance glows.
    slot.place({1, 2, 3}, 0.0f, true, 0.5f);
    slot.place({4, 2, 3}, 0.0f, false, 0.0f);
    slot.instances[0].age = 0.3f;
    slot.instances[1].age = 0.6f;
    slot.instances[1].scale = 2.0f;
    render::RenderWorld rw;
    slot.draw(rw);
    ASSERT_EQ(slot.materials.size(), 2 * slot.meshNodes.size());
    // Alpha falls in a straight line over 0.6 s: at 0.3 s half of 255 is 127.5, cut to 127. The
    // materials are stored instance by instance, so the first belongs to the half-faded one and
    // the last to the ended one.
    EXPECT_EQ(alphaOf(slot.materials[0]), 127u);
    // An instance at the end of its life is still drawn, with alpha 0; draw() does not remove it.
    EXPECT_EQ(alphaOf(slot.materials.back()), 0u);
    ASSERT_FALSE(rw.meshInstances.empty());
    for (const render::MeshInstance& instance : rw.meshInstances) {
        EXPECT_EQ(instance.pass, 1);
        EXPECT_EQ(instance.kind, 2);
        EXPECT_EQ(instance.bones, nullptr);
        EXPECT_EQ(instance.material->blend, 2);
        EXPECT_FALSE(instance.material->depthWrite);
        EXPECT_EQ(instance.material->alphaSource, 2);
    }
    // Element 12 is the x of the translation, from place(), and element 5 the y scale, from the
    // instance's scale of 2.
    EXPECT_FLOAT_EQ(rw.meshInstances[0].world.m[12], 1.0f);
    EXPECT_FLOAT_EQ(rw.meshInstances.back().world.m[5], 2.0f);
    ASSERT_EQ(rw.effectModelPoints.size(), 1u);  // only the first glows
    // The glow point carries the instance's age at index 3 and the glow value given to place() at
    // index 5.
    EXPECT_EQ(rw.effectModelPoints[0][3], 0.3f);
    EXPECT_EQ(rw.effectModelPoints[0][5], 0.5f);
}

// The overlay's ring has a core the asset folder's older ring lacks: with the classic pipeline
// the older model is drawn, the core draws nothing and still takes its material.
TEST(GfxModelSlot, TheClassicPipelineDrawsTheOlderModelsNodesOnly) {
    test::HeadlessServices::Options options;
    // The overlay is an option of the services' constructor, so it has to be set before they are
    // made.
    options.overlay = true;
    test::HeadlessServices services(options);
    GfxModelSlot slot;
    ASSERT_TRUE(slot.load(services.context, "poligonalgfx2.x", 6, 0.11f));
    ASSERT_EQ(slot.meshNodes.size(), 2u);
    // The binding holds the older model beside the slot's own; the slot's nodes are matched to it
    // when the classic pipeline draws.
    ASSERT_TRUE(slot.binding.model);
    slot.place({0, 1, 0}, 0.0f, false, 0.0f);
    struct Case {
        const char* pipeline;
        const scene::Model* drawn;
        size_t instances;
    };
    // One placement with two nodes gives two mesh instances from the slot's own model, but one
    // from the older model, which has no node for the core.
    const Case cases[] = {{"classic", slot.binding.model.get(), 1}, {"other", slot.model.get(), 2}};
    for (const Case& c : cases) {
        // The pipeline is changed after loading, so draw() must look at the setting each time it
        // runs.
        services.settings.renderPipeline = c.pipeline;
        render::RenderWorld rw;
        slot.draw(rw);
        // The count of materials stays at one per node even where a node draws nothing, so it
        // cannot be taken as the number of mesh instances.
        EXPECT_EQ(slot.materials.size(), 2u) << c.pipeline;
        ASSERT_EQ(rw.meshInstances.size(), c.instances) << c.pipeline;
        for (const render::MeshInstance& instance : rw.meshInstances) {
            // Each mesh keeps its own primitives, so the instance must point into one of them.
            bool ofDrawn = false;
            for (const auto& mesh : c.drawn->meshes) {
                for (const scene::Primitive& primitive : mesh.primitives) {
                    ofDrawn = ofDrawn || instance.primitive == &primitive;
                }
            }
            EXPECT_TRUE(ofDrawn) << c.pipeline;
        }
    }
}

// Every instance points into the slot's materials, which did not move while they were filled.
TEST(GfxModelSlot, NoInstancePointsAtAMovedMaterial) {
    test::HeadlessServices services;
    GfxModelSlot slot;
    ASSERT_TRUE(slot.load(services.context, "poligonalgfx2.x", 6, 0.11f));
    render::RenderWorld rw;
    slot.draw(rw);  // nothing placed: the list is still reserved
    // The room is reserved for the full six instances whatever is placed. Growing the vector
    // during a draw would move its elements and leave the pointers already handed out dangling.
    EXPECT_GE(slot.materials.capacity(), 6 * slot.meshNodes.size());
    for (int i = 0; i < 6; ++i) {
        slot.place({float(i), 0, 0}, 0.5f, false, 0.0f);
        // The ages run from 0 to 0.5 s, inside the 0.6 s lifetime.
        slot.instances[size_t(i)].age = 0.1f * float(i);
    }
    slot.draw(rw);
    ASSERT_EQ(slot.materials.size(), 6 * slot.meshNodes.size());
    for (const render::MeshInstance& instance : rw.meshInstances) {
        // The address must lie inside the list as it is after the draw; a pointer from before a
        // move would fall outside.
        EXPECT_GE(instance.material, slot.materials.data());
        EXPECT_LT(instance.material, slot.materials.data() + slot.materials.size());
        EXPECT_EQ(instance.material->blend, 2);  // read through the pointer
    }
}

// The cursor wraps after the sixth placement, so the seventh (x 6) overwrites instance 0, the
// oldest, and leaves the cursor at 1.
TEST(GfxModelSlot, ASeventhPlacementReusesTheFirst) {
    test::HeadlessServices services;
    GfxModelSlot slot;
    ASSERT_TRUE(slot.load(services.context, "poligonalgfx2.x", 6, 0.11f));
    for (int i = 0; i < 7; ++i) {
        slot.place({float(i), 0, 0}, 0.0f, false, 0.0f);
    }
    EXPECT_EQ(slot.instances[0].position.x, 6.0f);
    EXPECT_EQ(slot.instances[1].position.x, 1.0f);
    EXPECT_EQ(slot.next, 1);
}

TEST(GfxModelSlot, NodeMaterialFadesTheNodesOwnOrTheDefault) {
    test::HeadlessServices services;
    GfxModelSlot slot;
    ASSERT_TRUE(slot.load(services.context, "poligonalgfx2.x", 6, 0.11f));
    // An opacity over 1 is held at 1: 1.5 gives alpha 0xFF and does not overflow into other bits.
    const scene::Material opaque = nodeMaterial(*slot.model, slot.meshNodes[0], 1.5f);
    EXPECT_EQ(opaque.textureFactor, 0xFFFFFFFFu);
    EXPECT_NE(opaque.source, nullptr);
    // Node -1 has no material of its own, so a default one is faded instead: 0.5 of 255 is cut to
    // 127, 0x7F, and the colour bytes stay white.
    const scene::Material fallback = nodeMaterial(*slot.model, -1, 0.5f);
    EXPECT_EQ(fallback.textureFactor, 0x7FFFFFFFu);
    EXPECT_EQ(fallback.source, nullptr);
    EXPECT_EQ(fallback.texture, scene::Material().texture);
}

TEST(GfxModelSlot, SubmitNodeSkipsAPrimitiveWithoutMaterial) {
    test::HeadlessServices services;
    scene::Model quad;
    ASSERT_TRUE(quad.load(test::packAssets() / "models" / "tests" / "sparse_quad.gltf", *services.textures));
    const int node = quad.findNode("quad");
    ASSERT_GE(node, 0);
    render::RenderWorld rw;
    // The quad's primitive has no material and none is passed in, so there is nothing to draw it
    // with and it is skipped.
    submitNode(rw, quad, node, Mat4(), nullptr, false, 1.0f);
    EXPECT_TRUE(rw.meshInstances.empty());
    const scene::Material given;
    Mat4 at;
    at.m[12] = 3.0f;
    // A material passed in is used for the primitive and stored by address, so it must outlive the
    // render world's use of it.
    submitNode(rw, quad, node, at, &given, true, 0.5f);
    ASSERT_EQ(rw.meshInstances.size(), 1u);
    EXPECT_EQ(rw.meshInstances[0].material, &given);
    EXPECT_EQ(rw.meshInstances[0].pass, 1);
    EXPECT_EQ(rw.meshInstances[0].alphaScale, 0.5f);
    EXPECT_EQ(rw.meshInstances[0].world.m[12], 3.0f);
    // Node -1 means no such node and adds nothing, so the count stays at 1.
    submitNode(rw, quad, -1, at, &given, true, 0.5f);
    EXPECT_EQ(rw.meshInstances.size(), 1u);
}

// The corrections are a list indexed by node. Index -1, or one past the list's end such as 1 in a
// list of one, returns the matrix as it came; node 0 gets its correction's x shift of 1.
TEST(GfxModelSlot, ANodeWithoutCorrectionKeepsItsMatrix) {
    scene::Model2001Binding binding;
    Mat4 m;
    m.m[13] = 2.0f;
    EXPECT_EQ(binding.nodeMatrix(-1, m).m[13], 2.0f);
    binding.fixes.resize(1);
    binding.fixes[0].m[12] = 1.0f;
    EXPECT_EQ(binding.nodeMatrix(0, m).m[12], 1.0f);
    EXPECT_EQ(binding.nodeMatrix(1, m).m[12], 0.0f);
}

}  // namespace
}  // namespace vexa::gameplay
