// A render pipeline for the run's tests: it draws nothing, answers like the classic pipeline
// unless told otherwise, and counts what it is asked.
#pragma once

#include "core/settings/settings.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"

#include <string>

namespace vexa::test {

// The release counter belongs to the test and may be null. It lies outside the object, so the test
// can still read it after the pipeline is destroyed, but it has to outlive the pipeline.
class NamedPipeline : public render::IRenderPipeline {
public:
    NamedPipeline(std::string name, int* released) : name_(std::move(name)), released_(released) {}

    bool init() override { return count(true); }
    void render(render::RenderWorld&, int, int) override { count(); }
    const char* name() const override { return name_.c_str(); }
    // Its own address is never null and differs between two live pipelines, so a test can tell
    // which one answered.
    void* stageExtension() override { return count(this); }
    render::CharacterExtension* characterExtension() override { return count<render::CharacterExtension*>(nullptr); }
    // Only a pipeline named "b" says yes, which lets two of them in one test give different
    // answers.
    bool smoothCrossFades() override { return count(name_ == "b"); }
    void applySettings(Settings&) override { count(); }
    bool settingsChanged(Settings&) override { return count(false); }
    bool present(bool) override { return count(false); }
    // Counted apart, so that however often this is asked, the totals in calls don't shift.
    bool showsLoadingScreen() override {
        ++loadingScreenAsked;
        return false;
    }
    void beforeLoadingScreen() override { count(); }
    bool beginLoadingScreen() override { return count(false); }
    void drawLoadingScreen(render::RenderWorld&, int, int) override { count(); }
    bool presentLoadingScreen(bool) override { return count(false); }
    void endLoadingScreen() override { count(); }
    void release() override {
        count();
        if (released_ != nullptr) {
            ++*released_;
        }
    }
    void setDrawableSize(int, int) override { count(); }
    // Full progress and true on the first call, so a caller that repeats until it is done stops at
    // once.
    bool prepare(render::RenderWorld&, float& progress) override {
        progress = 1.0f;
        return count(true);
    }
    bool preload(const render::RenderWorld::Preload&, float budgetMs, float& progress) override {
        lastBudgetMs = budgetMs;
        progress = 1.0f;
        return count(true);
    }

    int calls = 0;               // operations called, showsLoadingScreen and name not counted
    int loadingScreenAsked = 0;  // showsLoadingScreen calls
    // The negative start shows that no preload has come yet.
    float lastBudgetMs = -1.0f;  // the budget of the last preload

private:
    // The second form hands its value back, so an override can count and answer in one expression.
    void count() { ++calls; }
    template <typename T>
    T count(T value) {
        ++calls;
        return value;
    }

    std::string name_;
    int* released_;
};

}  // namespace vexa::test
