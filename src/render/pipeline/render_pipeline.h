// IRenderPipeline: the interface through which the game draws its RenderWorld, and the making
// and choosing of a pipeline by name.
#pragma once

#include "render/render_world.h"

#include <memory>
#include <string>

namespace vexa {
struct AppConfig;
struct Settings;
}

namespace vexa::render {

// The slots are in a fixed order; ClassicPipeline is the one built-in implementation.
class IRenderPipeline {
public:
    virtual ~IRenderPipeline() = default;
    // Makes the GL objects on the thread whose context is current.
    virtual bool init() = 0;
    // Draws the world at the drawable size in pixels, once per drawn frame.
    virtual void render(RenderWorld& world, int width, int height) = 0;
    virtual const char* name() const = 0;
    // Stored into the RenderWorld at start and after each switch.
    virtual void* stageExtension() = 0;
    virtual CharacterExtension* characterExtension() = 0;
    virtual bool smoothCrossFades() = 0;
    virtual void applySettings(Settings& settings) = 0;
    virtual bool settingsChanged(Settings& settings) = 0;
    // False: the caller swaps the window's buffers itself.
    virtual bool present(bool vsync) = 0;
    virtual bool showsLoadingScreen() = 0;
    virtual void beforeLoadingScreen() = 0;
    virtual bool beginLoadingScreen() = 0;
    virtual void drawLoadingScreen(RenderWorld& world, int width, int height) = 0;
    virtual bool presentLoadingScreen(bool vsync) = 0;
    virtual void endLoadingScreen() = 0;
    // Called just before the pipeline is replaced by a switch.
    virtual void release() = 0;
    virtual void setDrawableSize(int width, int height) = 0;
    // Repeated until it returns true; progress 0..1.
    virtual bool prepare(RenderWorld& world, float& progress) = 0;
    virtual bool preload(const RenderWorld::Preload& preload, float budgetMs, float& progress) = 0;
};

// The edition's factory hook alone when set, else "classic" gives the ClassicPipeline; a made
// pipeline is initialised, and one whose init fails is dropped (logged). Null when none.
std::unique_ptr<IRenderPipeline> createPipeline(const AppConfig& config, Settings& settings, const std::string& name);

// createPipeline, falling back to the first offered pipeline when the name makes none.
std::unique_ptr<IRenderPipeline> choosePipeline(const AppConfig& config, const std::string& name, Settings& settings);

}  // namespace vexa::render
