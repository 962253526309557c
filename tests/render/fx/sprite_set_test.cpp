/*
 * Checks a set of sprite frames keyed by time. addKey keeps key times and frames in step and
 * ascending; setTime picks one frame and places it, or setQuads places a list of frames directly;
 * draw turns the placed quads to the camera and adds a record for each whose frame exists.
 * framePosition tells the two ways apart: setTime gives it a value that draw passes on as the
 * depth override, while setQuads puts it back to -1. Records point into the set's own vertices.
 */
#include "render/fx/sprite_set.h"

#include "gl/texture.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

namespace vexa::fx {
namespace {

// A unit quad around the placement point, its colour telling frames apart.
SpriteFrame quadFrame(uint32_t color, gl::Texture* texture = nullptr) {
    SpriteFrame frame;
    // Corners run from top left down and round to top right. u and v are just the bits of the
    // corner number, so that each vertex can be told apart.
    const float corners[4][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    for (int k = 0; k < 4; ++k) {
        frame.vertices[k] = render::DrawVertex{corners[k][0], corners[k][1], 0.0f, color,
                                               float(k & 1), float(k >> 1)};
    }
    frame.texture = texture;
    return frame;
}

// A set with keys at 0.0 and 0.1 (frames coloured 1 and 2).
SpriteSet::Handle twoKeySet() {
    SpriteSet::Handle set = SpriteSet::create();
    SpriteSet::addKey(set.get(), 0.0f, quadFrame(1));
    SpriteSet::addKey(set.get(), 0.1f, quadFrame(2));
    return set;
}

TEST(SpriteSet, CreatedState) {
    SpriteSet::Handle set = SpriteSet::create();
    EXPECT_TRUE(set->active);
    EXPECT_EQ(set->blendMode, 3);
    EXPECT_EQ(set->drawOrder, 4);
    EXPECT_EQ(set->framePosition, -1.0f);
    EXPECT_TRUE(set->keyTimes.empty());
    SpriteSet::destroy(nullptr);  // a null handle is fine
}

TEST(SpriteSet, SetTimePicksFrameAndPosition) {
    struct Case {
        float time;
        int frame;
        float position;
    };
    // The position is the key's index plus the share of the way to the next key: 0.05 is halfway
    // from 0.0 to 0.1, so 0.5. Past the last key the frame stays at 1 and the share counts as
    // full, which gives 2.0.
    const Case cases[] = {{0.0f, 0, 0.0f}, {0.05f, 0, 0.5f}, {0.1f, 1, 1.0f}, {0.3f, 1, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        SpriteSet::Handle set = twoKeySet();
        ASSERT_TRUE(SpriteSet::setTime(set.get(), c.time, Vec3(1, 2, 3)));
        ASSERT_EQ(set->quads.size(), 1u);
        EXPECT_EQ(set->quads[0].frame, c.frame);
        EXPECT_EQ(set->quads[0].offset.z, 3.0f);
        EXPECT_NEAR(set->framePosition, c.position, 1e-5f);
    }
}

TEST(SpriteSet, SetTimeBeforeTheFirstKeyChangesNothing) {
    SpriteSet::Handle set = twoKeySet();
    ASSERT_TRUE(SpriteSet::setTime(set.get(), 0.05f, Vec3(4, 0, 0)));
    // A time before the first key is refused with false, and the quad and position from the last
    // good call stay.
    EXPECT_FALSE(SpriteSet::setTime(set.get(), -0.01f, Vec3(9, 9, 9)));
    ASSERT_EQ(set->quads.size(), 1u);
    EXPECT_EQ(set->quads[0].offset.x, 4.0f);
    EXPECT_NEAR(set->framePosition, 0.5f, 1e-5f);
    SpriteSet::Handle empty = SpriteSet::create();
    EXPECT_FALSE(SpriteSet::setTime(empty.get(), 0.0f, Vec3()));
}

TEST(SpriteSet, SingleKeyHasNoFraction) {
    SpriteSet::Handle set = SpriteSet::create();
    SpriteSet::addKey(set.get(), 0.2f, quadFrame(1));
    // With one key there is no interval to take a share of, so the position is 0 even long after
    // 0.2.
    ASSERT_TRUE(SpriteSet::setTime(set.get(), 5.0f, Vec3()));
    EXPECT_EQ(set->framePosition, 0.0f);
}

TEST(SpriteSet, AddKeyIgnoresKeysJustAfterOne) {
    SpriteSet::Handle later = twoKeySet();
    // The tolerance works one way: a time just after a key, or equal to it, is dropped, while one
    // just before it goes in as a key of its own.
    SpriteSet::addKey(later.get(), 0.100005f, quadFrame(3));
    EXPECT_EQ(later->keyTimes.size(), 2u);
    SpriteSet::addKey(later.get(), 0.1f, quadFrame(3));
    EXPECT_EQ(later->keyTimes.size(), 2u);

    SpriteSet::Handle earlier = twoKeySet();
    SpriteSet::addKey(earlier.get(), 0.099995f, quadFrame(3));
    ASSERT_EQ(earlier->keyTimes.size(), 3u);
    EXPECT_EQ(earlier->keyTimes[1], 0.099995f);
    EXPECT_EQ(earlier->frames[1].vertices[0].color, 3u);
    EXPECT_EQ(earlier->frames[2].vertices[0].color, 2u);
}

TEST(SpriteSet, AddKeyKeepsTimesAscending) {
    SpriteSet::Handle set = SpriteSet::create();
    const float times[] = {0.5f, 0.1f, 0.3f, -1.0f, 0.9f};
    for (float t : times) {
        // The colour carries the key time, so frames can be checked against times: 0.3 gives 3 +
        // 10 = 13. The 10 keeps -1.0 from becoming a negative number, whose conversion to unsigned
        // is undefined.
        SpriteSet::addKey(set.get(), t, quadFrame(uint32_t(t * 10 + 10)));
    }
    const std::vector<float> expected = {-1.0f, 0.1f, 0.3f, 0.5f, 0.9f};
    EXPECT_EQ(set->keyTimes, expected);
    ASSERT_EQ(set->frames.size(), 5u);
    EXPECT_EQ(set->frames[2].vertices[0].color, 13u);
}

TEST(SpriteSet, SetQuadsClampsToTwenty) {
    std::vector<PlacedQuad> list(25);
    SpriteSet::Handle set = twoKeySet();
    SpriteSet::setTime(set.get(), 0.05f, Vec3());
    // Only 20 of the 25 are kept, and the position of 0.5 from setTime goes back to -1.
    SpriteSet::setQuads(set.get(), list.data(), 25);
    EXPECT_EQ(set->quads.size(), 20u);
    EXPECT_EQ(set->framePosition, -1.0f);
    SpriteSet::setQuads(set.get(), list.data(), -3);
    EXPECT_TRUE(set->quads.empty());
}

TEST(SpriteSet, DrawMakesOneRecordPerPlacedQuad) {
    SpriteSet::Handle set = twoKeySet();
    SpriteSet::setDrawOrder(set.get(), 7);
    const PlacedQuad placed[] = {{0, Vec3(1, 0, 0)}, {5, Vec3(2, 0, 0)}, {1, Vec3(0, 3, 0)}, {-1, Vec3()}};
    SpriteSet::setQuads(set.get(), placed, 4);
    render::RenderWorld world;
    world.view = Mat4::lookAt(Vec3(0, 0, -5), Vec3(0, 0, 0), Vec3(0, 1, 0));
    SpriteSet::draw(set.get(), world);

    ASSERT_EQ(world.drawRecords.size(), 2u);  // frames 5 and -1 do not exist
    // Each of the four placed quads has its four vertex slots, even if its frame is missing. Frame
    // 1 is third in the list, so its vertices start at 8.
    EXPECT_EQ(set->vertices.size(), 16u);
    const render::DrawRecord& first = world.drawRecords[0];
    EXPECT_EQ(first.vertexCount, 4);
    EXPECT_EQ(first.indexCount, 6);
    const uint16_t expected[6] = {0, 3, 1, 1, 3, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(first.indices[i], expected[i]);
    }
    EXPECT_EQ(first.pass, 2);
    EXPECT_EQ(first.order, 7);
    EXPECT_EQ(first.alphaScale, 1.0f);
    EXPECT_EQ(first.depthOverride, -1.0f);
    EXPECT_EQ(first.viewCentre[0], 1.0f);
    EXPECT_EQ(first.vertices, set->vertices.data());
    EXPECT_NEAR(first.vertices[0].x, 0.5f, 1e-6f);  // -0.5 + 1
    EXPECT_NEAR(first.vertices[0].y, 0.5f, 1e-6f);
    EXPECT_EQ(first.vertices[0].color, 1u);
    EXPECT_EQ(first.vertices[3].u, 1.0f);
    EXPECT_EQ(first.vertices[3].v, 1.0f);
    const render::DrawRecord& second = world.drawRecords[1];
    EXPECT_EQ(second.vertices, set->vertices.data() + 8);
    EXPECT_EQ(second.viewCentre[1], 3.0f);
    EXPECT_EQ(second.vertices[0].color, 2u);
    EXPECT_EQ(first.material, second.material);
    EXPECT_EQ(first.material->name, "fx.sprite_additive");
    EXPECT_EQ(first.material->blend, 3);
}

TEST(SpriteSet, DrawTurnsFramesToTheCamera) {
    SpriteSet::Handle set = twoKeySet();
    SpriteSet::setTime(set.get(), 0.05f, Vec3(0, 1, 0));
    render::RenderWorld world;
    world.view = Mat4::lookAt(Vec3(-5, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0));  // looking along +x
    SpriteSet::draw(set.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 1u);
    const render::DrawVertex* v = world.drawRecords[0].vertices;
    // The quad's local x runs along the camera's right axis; its plane faces the camera.
    for (int k = 0; k < 4; ++k) {
        // view[0], view[4] and view[8] form the first row of the matrix, the camera's right axis.
        // The dot product brings each corner back to its local x.
        const float right = v[k].x * world.view[0] + v[k].y * world.view[4] + v[k].z * world.view[8];
        EXPECT_NEAR(v[k].x, 0.0f, 1e-6f);
        EXPECT_NEAR(right, k < 2 ? -0.5f : 0.5f, 1e-6f);
    }
    EXPECT_NEAR(world.drawRecords[0].depthOverride, 0.5f, 1e-5f);
}

TEST(SpriteSet, InactiveDrawsNothingUntilActiveAgain) {
    SpriteSet::Handle set = twoKeySet();
    SpriteSet::setTime(set.get(), 0.05f, Vec3());
    // Only drawing is switched off. The quad placed by setTime stays, so it shows again without
    // another call.
    SpriteSet::setActive(set.get(), false);
    render::RenderWorld world;
    SpriteSet::draw(set.get(), world);
    EXPECT_TRUE(world.drawRecords.empty());
    SpriteSet::setActive(set.get(), true);
    SpriteSet::draw(set.get(), world);
    EXPECT_EQ(world.drawRecords.size(), 1u);
}

TEST(SpriteSet, MaterialsPerTextureOutliveClear) {
    gl::Texture a, b, c;
    SpriteSet::Handle set = SpriteSet::create();
    set->blendMode = 2;
    SpriteSet::addKey(set.get(), 0.0f, quadFrame(1, &a));
    SpriteSet::addKey(set.get(), 1.0f, quadFrame(2, &a));
    SpriteSet::addKey(set.get(), 2.0f, quadFrame(3, &b));
    const PlacedQuad placed[] = {{0, Vec3()}, {1, Vec3()}, {2, Vec3()}};
    SpriteSet::setQuads(set.get(), placed, 3);
    render::RenderWorld world;
    SpriteSet::draw(set.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 3u);
    EXPECT_EQ(world.drawRecords[0].material, world.drawRecords[1].material);
    EXPECT_NE(world.drawRecords[0].material, world.drawRecords[2].material);
    EXPECT_EQ(world.drawRecords[2].material->texture, &b);
    EXPECT_EQ(world.drawRecords[2].material->blend, 2);
    EXPECT_EQ(set->materials.size(), 2u);

    // clear drops frames and quads but keeps the materials, so a material pointer in a record
    // already made still holds.
    SpriteSet::clear(set.get());
    EXPECT_TRUE(set->quads.empty());
    EXPECT_TRUE(set->frames.empty());
    EXPECT_EQ(set->materials.size(), 2u);
    EXPECT_EQ(SpriteSet::materialFor(set.get(), &a), world.drawRecords[0].material);
    EXPECT_NE(SpriteSet::materialFor(set.get(), &c), nullptr);
    EXPECT_EQ(set->materials.size(), 3u);
    EXPECT_EQ(SpriteSet::materialFor(set.get(), nullptr)->texture, nullptr);
}

}  // namespace
}  // namespace vexa::fx
