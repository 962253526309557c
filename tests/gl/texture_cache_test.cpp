/*
 * Checks how textures are found by name, loaded once and taken over from the loader's threads. get
 * returns the entry for a name and loads it on the spot if nobody asked before, while prefetch
 * leaves the work to the loader and answers whether it is over; a later get waits for that work
 * instead of repeating it. Failures are remembered like textures, so the log tells how often a
 * file was tried. A test that wants background loading calls startLoader before it makes its
 * cache.
 */
#include "gl/texture_cache.h"

#include "core/assets/assets.h"
#include "gl/loader.h"
#include "pack_textures.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <thread>

namespace vexa::gl {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;

// The pack's asset index, with the GL window of the fixture.
class CacheTest : public test::GlTest {
protected:
    void SetUp() override {
        // Unset so that a value inherited from the shell cannot change what the tests see.
        unsetenv("VEXA_NO_HERO_OVERLAY");
        test::GlTest::SetUp();
        ASSERT_TRUE(assets.load(test::packAssets()));
    }
    // A loader whose GL thread uses a context shared with the window's.
    void startLoader(int workers) {
        shared = window().createSharedContext();
        // Both callbacks hold this copy, so they do not reach into the fixture's member, which
        // TearDown changes when it destroys the context.
        const SharedContext context = shared;
        loader = std::make_unique<Loader>([context] { return context.makeCurrent(); },
                                          [context] { context.release(); }, workers);
    }
    void TearDown() override {
        // The order matters: the loader goes first because its thread uses the shared context,
        // then that context, and last the window it was made from. Tests without startLoader pass
        // through here with a null loader and an empty context.
        loader.reset();
        window().destroySharedContext(shared);
        test::GlTest::TearDown();
    }

    Assets assets;
    SharedContext shared;
    // Null until a test calls startLoader.
    std::unique_ptr<Loader> loader;
};

TEST_F(CacheTest, NamesThatDifferInCaseOrBlanksShareOneTexture) {
    TextureCache cache(&assets);
    // The lookup key is in lower case with blanks as underscores, so "Stone Twin.png" becomes
    // "stone_twin.png", which is also the name the entry carries.
    Texture* twin = cache.get("Stone Twin.png");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(cache.get("stone_twin.png"), twin);
    EXPECT_EQ(twin->name, "stone_twin.png");
    EXPECT_NE(twin->id, 0u);
    EXPECT_EQ(cache.get("GREY.PNG"), cache.get("grey.png"));
    EXPECT_EQ(twin->variant2001, nullptr);  // no overlay, no variants
}

TEST_F(CacheTest, AMissingNameIsWarnedAboutOnce) {
    startLoader(1);
    TextureCache cache(&assets);
    LogCapture log;
    EXPECT_EQ(cache.get("Not In The Pack.png"), nullptr);
    EXPECT_EQ(cache.get("not in the pack.png"), nullptr);
    // The warning quotes the name as it was first asked. The second spelling has the same key,
    // finds the remembered miss and stays silent.
    EXPECT_EQ(log.count("texture not found: Not In The Pack.png"), 1u);
    EXPECT_EQ(log.count("texture not found:"), 1u);
    // True means that there is nothing left to wait for, not that a texture exists, so a loop that
    // polls prefetch also ends for a missing name.
    EXPECT_TRUE(cache.prefetch("Not In The Pack.png"));
    EXPECT_TRUE(cache.prefetch("never asked.png"));  // no file: nothing to ask ahead
}

TEST_F(CacheTest, DamagedFilesGiveTheLoggedFailureOnceAndNoTexture) {
    TextureCache cache(&assets);
    // All four end in the load failure, missing.png too, unlike a name outside the pack, which
    // gets the "not found" warning.
    for (const char* name : {"broken_truncated.png", "broken_empty.png", "broken_text.png", "missing.png"}) {
        // A new capture for each name starts its count at 0; a second try at the file by the
        // second get would make it 2.
        LogCapture log;
        EXPECT_EQ(cache.get(name), nullptr) << name;
        EXPECT_EQ(cache.get(name), nullptr) << name;
        EXPECT_EQ(log.count("texture load failed: "), 1u) << name;
        EXPECT_FALSE(log.contains("texture not found: ")) << name;
    }
}

TEST_F(CacheTest, PrefetchAnswersTrueOnlyOnceTheLoaderIsDone) {
    startLoader(1);
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    // The only worker is stuck in this job until the gate opens, so neither prefetch below can
    // find its texture ready. With a second worker the decoding could go on beside it.
    loader->post([gate] { gate.wait(); });
    TextureCache cache(&assets);
    EXPECT_FALSE(cache.prefetch("Villain.tga"));
    EXPECT_FALSE(cache.prefetch("villain.tga"));
    open.set_value();
    EXPECT_TRUE(eventually([&] { return cache.prefetch("villain.tga"); }));
    Texture* texture = cache.get("villain.tga");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, "villain.tga");
    EXPECT_TRUE(texture->hasAlpha);
    EXPECT_TRUE(cache.prefetch("villain.tga"));
    EXPECT_EQ(cache.get("Villain.TGA"), texture);
}

TEST_F(CacheTest, GetWaitsForATextureAskedAheadInsteadOfLoadingItAgain) {
    // With the trace on, a get that does the work itself logs "loaded here". The absence of that
    // line below shows that get took the loader's result.
    const test::ScopedEnv switchOn("VEXA_LOAD_TRACE", "1");
    startLoader(2);
    TextureCache cache(&assets);
    LogCapture log;
    EXPECT_FALSE(cache.prefetch("sky.png"));
    Texture* sky = cache.get("sky.png");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->width, 256);   // the hires picture
    EXPECT_TRUE(sky->hasMipmaps); // hires textures are mipmapped
    EXPECT_FALSE(log.contains("texture sky.png: loaded here"));
    EXPECT_TRUE(glIsTexture(sky->id));
}

// The one worker is held back behind a job that waits for a gate: the texture asked ahead cannot
// be decoded until the gate opens, and get waits for it rather than loading it itself.
TEST_F(CacheTest, GetOfATextureAskedAheadWaitsForTheHeldBackWorker) {
    startLoader(1);
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    loader->post([gate] { gate.wait(); });
    TextureCache cache(&assets);
    EXPECT_FALSE(cache.prefetch("villain.tga"));
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        // Gives a get that does not wait the time to return too early. The flag is set before the
        // gate opens, so a get that did wait finds it true.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        opened = true;
        open.set_value();
    });
    Texture* villain = cache.get("villain.tga");
    // Read before the join, because after it the flag is true in any case.
    const bool openedBeforeGet = opened;
    opener.join();
    EXPECT_TRUE(openedBeforeGet) << "get returned while the worker was still held back";
    ASSERT_NE(villain, nullptr);
    EXPECT_TRUE(glIsTexture(villain->id));
}

TEST_F(CacheTest, TheTraceTellsWhatWasLoadedHereAndTheLoadersFailureIsTheOnlyTry) {
    const test::ScopedEnv switchOn("VEXA_LOAD_TRACE", "1");
    startLoader(1);
    TextureCache cache(&assets);
    LogCapture log;
    // Nobody asked for this one ahead, so get loads it on this thread although a loader is
    // running.
    ASSERT_NE(cache.get("rgb.png"), nullptr);
    EXPECT_FALSE(cache.prefetch("broken_truncated.png"));
    EXPECT_TRUE(eventually([&] { return cache.prefetch("broken_truncated.png"); }));
    EXPECT_EQ(cache.get("broken_truncated.png"), nullptr);
    const std::string text = log.text();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(texture rgb\.png: loaded here in \d+\.\d ms\n)"))) << text;
    // The loader's failed try is the only one: the file is not decoded again here.
    EXPECT_FALSE(log.contains("texture broken_truncated.png: loaded here")) << text;
    EXPECT_EQ(log.count("texture load failed: "), 1u);
    EXPECT_EQ(log.count("texture not found: "), 0u);
}

TEST_F(CacheTest, AnOverlayCopyKeepsTheIndexedTextureAsItsVariant) {
    test::TempDir overlay;
    fs::create_directories(overlay / "textures");
    // The overlay's rgb.png is really the pack's rgba.png, so hasAlpha tells which file an entry
    // came from: true for the overlay's, false for the pack's.
    fs::copy_file(test::packAssets() / "textures/original/rgba.png", overlay / "textures/rgb.png");
    assets.setOverlay(overlay.path());
    TextureCache cache(&assets);
    Texture* rgb = cache.get("RGB.png");
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->path, overlay / "textures/rgb.png");
    EXPECT_TRUE(rgb->hasAlpha);
    EXPECT_TRUE(rgb->hasMipmaps);  // a loose overlay texture is mipmapped
    ASSERT_NE(rgb->variant2001, nullptr);
    EXPECT_EQ(rgb->variant2001, cache.get2001("rgb.png"));
    // The prefix keeps the variant's name apart from that of the overlay texture, which is plain
    // "rgb.png".
    EXPECT_EQ(rgb->variant2001->name, "2001:rgb.png");
    EXPECT_FALSE(rgb->variant2001->hasAlpha);
    EXPECT_EQ(rgb->variant2001->path, assets.root() / "textures/original/rgb.png");
    // Names the overlay does not replace get no variant.
    ASSERT_NE(cache.get("grey.png"), nullptr);
    EXPECT_EQ(cache.get("grey.png")->variant2001, nullptr);
    LogCapture log;
    EXPECT_EQ(cache.get2001("nothing.png"), nullptr);
    EXPECT_TRUE(log.contains("texture not found: nothing.png (2001)"));
}

TEST_F(CacheTest, TheWhiteTextureIsMadeOnceAndIsWhite) {
    TextureCache cache(&assets);
    Texture* white = cache.white();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(cache.white(), white);
    white->bind(0);
    uint8_t pixel[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The bitwise and is 255 only if all four bytes are 255; a single 254 would give 254.
    EXPECT_EQ(pixel[0] & pixel[1] & pixel[2] & pixel[3], 255);
}

// Without any GL: entries carry what the file says, and nothing is asked of a loader.
TEST(CacheWithoutGl, EntriesKnowTheirSizesWithoutAGlTexture) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    // In this mode an entry has its size, alpha and name, but its id stays 0, so it serves for
    // layout and not for drawing.
    TextureCache cache(&assets, TextureMaking::SizesOnly);
    Texture* npot = cache.get("NPOT.png");
    ASSERT_NE(npot, nullptr);
    EXPECT_EQ(npot->id, 0u);
    EXPECT_EQ(npot->width, 100);
    EXPECT_EQ(npot->height, 64);
    EXPECT_TRUE(npot->hasAlpha);
    EXPECT_EQ(npot->name, "npot.png");
    EXPECT_EQ(cache.get("npot.png"), npot);
    EXPECT_TRUE(cache.prefetch("rgb.png"));
    // A damaged file still gives null here, not an entry of size 0.
    EXPECT_EQ(cache.get("broken_empty.png"), nullptr);
    EXPECT_EQ(cache.white()->width, 1);
    EXPECT_EQ(cache.white()->id, 0u);
}

}  // namespace
}  // namespace vexa::gl
