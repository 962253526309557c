// A render pipeline that offers a loading screen for the loading tests: it clears the window to
// the world's clear colour, records what each page frame held and can make its frames slow.
#pragma once

#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vexa::test {

class LoadingPipeline : public render::IRenderPipeline {
public:
    bool init() override { return true; }
    void render(render::RenderWorld&, int, int) override {}
    const char* name() const override { return "loading"; }
    void* stageExtension() override { return nullptr; }
    render::CharacterExtension* characterExtension() override { return nullptr; }
    bool smoothCrossFades() override { return false; }
    void applySettings(Settings&) override {}
    bool settingsChanged(Settings&) override { return false; }
    bool present(bool) override { return false; }
    bool showsLoadingScreen() override { return true; }
    void beforeLoadingScreen() override { ++before; }
    bool beginLoadingScreen() override {
        ++begun;
        return beginAnswer;
    }
    void drawLoadingScreen(render::RenderWorld& world, int width, int height) override {
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        {
            std::lock_guard<std::mutex> lock(mutex);
            labelQuads = 0;
            for (const render::Quad2D& quad : world.quads) {
                labelQuads += quad.kind == 3 ? 1 : 0;
            }
            quadCount = int(world.quads.size());
            chapter = world.endScreenBlock.value;
            lastWidth = width;
            lastHeight = height;
        }
        ++frames;
        const int slow = frameSleepMs;
        if (slow > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(slow));
        }
    }
    bool presentLoadingScreen(bool) override { return false; }
    void endLoadingScreen() override { ++ended; }
    void release() override {}
    void setDrawableSize(int, int) override {}
    bool prepare(render::RenderWorld&, float& progress) override {
        progress = 1.0f;
        return true;
    }
    bool preload(const render::RenderWorld::Preload&, float, float& progress) override {
        progress = 1.0f;
        return true;
    }

    std::atomic<int> before{0};        // beforeLoadingScreen calls
    std::atomic<int> begun{0};         // beginLoadingScreen calls
    std::atomic<int> ended{0};         // endLoadingScreen calls
    std::atomic<int> frames{0};        // page frames drawn
    std::atomic<int> frameSleepMs{0};  // each frame takes at least this long
    std::atomic<bool> beginAnswer{true};
    std::mutex mutex;                  // guards the last frame's record below
    int labelQuads = 0;                // quads of the bar's label (kind 3)
    int quadCount = 0;
    int chapter = -2;
    int lastWidth = 0;
    int lastHeight = 0;
};

}  // namespace vexa::test
