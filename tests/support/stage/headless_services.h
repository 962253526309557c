// HeadlessServices: the run's services for gameplay tests, without a window or a GL context.
// The pack's asset index, a texture cache that reads only sizes (models load without buffers),
// an Audio on SDL's dummy driver that records its calls, default settings and bindings, a
// RenderWorld and a context that points at them.
#pragma once

#include "core/assets/assets.h"
#include "core/settings/settings.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

class HeadlessServices {
public:
    struct Options {
        bool overlay = false;      // the pack's overlay folder is searched first
        std::filesystem::path overlayFolder;  // not empty: this folder is searched first instead
        bool audio = true;         // false: Audio is never initialised, every sound id is -1
        bool recordAudio = true;   // the audio calls are kept for the test to read (benchmarks: off)
        std::filesystem::path assetRoot;  // empty: the build's pack
    };

    HeadlessServices();
    explicit HeadlessServices(const Options& options);
    ~HeadlessServices();
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    Assets assets;
    std::unique_ptr<gl::TextureCache> textures;
    Audio audio;
    Input input;
    Settings settings;
    render::RenderWorld renderWorld;
    GameContext context;
    std::vector<float> loadingProgress;  // each call of the context's loading page
};

// The content pack's overlay folder (data/TheVexa/overlay).
std::filesystem::path packOverlay();
// The HUD tests' overlay folder (data/TheVexa/overlay_hud): portraits and a panels1.tga of its own.
std::filesystem::path packHudOverlay();

// The calls of one kind ("play", "stopVoice", ...) the audio service took, in order.
std::vector<Audio::Call> callsOf(const Audio& audio, const std::string& what);

}  // namespace vexa::test
