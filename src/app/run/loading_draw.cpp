/*
 * Builds the callback that a load calls with its progress. Each call passes the progress and
 * chapter on to the loading screen; the first one also makes the font, fills a LoadingPage from
 * the context and starts the screen's thread. The callback holds references, so the pipeline
 * pointer, screen, font and context must outlive it.
 */
#include "app/run/loading_draw.h"

#include "app/run/loading_screen.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "state/flow.h"
#include "gl/texture_cache.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"

#include <SDL.h>

namespace vexa {

void makeLoadingFont(LoadingFont& font, GameContext& context) {
    if (font.made) {
        return;
    }
    // Set before the texture is fetched, so a fetch that gives null is not tried again.
    font.made = true;
    font.texture = context.textures != nullptr ? context.textures->get("panels1.tga") : nullptr;
    font.font.init(font.texture, kLoadingGlyphs, 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
}

GameContext::LoadingDraw makeLoadingDraw(const std::unique_ptr<render::IRenderPipeline>& pipeline,
                                         LoadingScreen& screen, LoadingFont& font, GameContext& context) {
    return [&pipeline, &screen, &font, &context](float progress) {
        if (!pipeline || !pipeline->showsLoadingScreen()) {
            return;
        }
        makeLoadingFont(font, context);
        screen.setProgress(progress, flow::chapterAfterStage(context.loadingStage));
        // Once the screen runs, a call only updates progress and chapter. The page's values are
        // read at the start, so a later change of brightness or vsync waits for the next start.
        if (!screen.running()) {
            LoadingPage page;
            page.pipeline = pipeline.get();
            page.fontTexture = font.texture;
            page.font = &font.font;
            page.layout4x3 = context.renderWorld != nullptr ? context.renderWorld->layout4x3 : true;
            if (context.settings != nullptr) {
                page.vsync = context.settings->vsync;
                page.brightness = context.settings->brightness;
                page.contrast = context.settings->contrast;
            }
            if (context.localization != nullptr) {
                page.prompt = context.localization->tr("menu.press_any_key_to_continue");
            }
            page.delayMs = context.loadingStage.empty() ? 250.0f : 0.0f;
            screen.start(page);
        }
        // Keeps the window responsive during a long load.
        SDL_PumpEvents();
    };
}

}  // namespace vexa
