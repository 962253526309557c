/*
 * Builds the services in the order they lean on each other: the asset index and its overlay, the
 * texture cache over that index, then audio and bindings. The context comes last and points at the
 * members, so it is valid only while this object lives.
 */
#include "support/stage/headless_services.h"

#include "gameplay/characters/character_assets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::test {

std::filesystem::path packOverlay() { return packData() / "TheVexa" / "overlay"; }
std::filesystem::path packHudOverlay() { return packData() / "TheVexa" / "overlay_hud"; }

std::vector<Audio::Call> callsOf(const Audio& audio, const std::string& what) {
    std::vector<Audio::Call> out;
    for (const Audio::Call& call : audio.calls()) {
        if (call.what == what) {
            out.push_back(call);
        }
    }
    return out;
}

HeadlessServices::HeadlessServices() : HeadlessServices(Options{}) {}

HeadlessServices::HeadlessServices(const Options& options) {
    // A failed load is reported as a test failure, but construction still runs to its end.
    const bool loaded = assets.load(options.assetRoot.empty() ? packAssets() : options.assetRoot);
    EXPECT_TRUE(loaded) << "the asset folder did not load";
    // A named folder wins even when overlay is set as well.
    if (!options.overlayFolder.empty()) {
        assets.setOverlay(options.overlayFolder);
    } else if (options.overlay) {
        assets.setOverlay(packOverlay());
    }
    textures = std::make_unique<gl::TextureCache>(&assets, gl::TextureMaking::SizesOnly);
    // Sound ids belong to one Audio: a fresh one starts a fresh table.
    gameplay::resetSoundIdsForTests();
    if (options.recordAudio) {
        audio.recordCalls();
    }
    if (options.audio) {
        EXPECT_TRUE(audio.init()) << "the dummy audio driver did not start";
    }
    input.readBindings(assets.gameDataPath("input_default.json"));

    context.assets = &assets;
    context.textures = textures.get();
    context.audio = &audio;
    context.input = &input;
    context.settings = &settings;
    context.renderWorld = &renderWorld;
    context.loadingDraw = [this](float progress) { loadingProgress.push_back(progress); };
}

// Runs also when options.audio was false and init was never called.
HeadlessServices::~HeadlessServices() { audio.shutdown(); }

}  // namespace vexa::test
