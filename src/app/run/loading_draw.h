// The context's loadingDraw: the loading page's font, made on first use, and the start of the
// loading screen with the page's values for a pipeline that offers a loading screen.
#pragma once

#include "state/game_context.h"
#include "render/font.h"

#include <memory>

namespace vexa {

class LoadingScreen;
namespace gl {
class Texture;
}
namespace render {
class IRenderPipeline;
}

// The loading page's font on the "panels1.tga" atlas; kept for the rest of the run.
struct LoadingFont {
    gl::Texture* texture = nullptr;  // the atlas, also the bar's picture; owned by the texture cache
    render::Font font;
    bool made = false;               // made at the first loading page
};

// The atlas's glyphs, in the order of its cells.
inline constexpr const char* kLoadingGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-";

// Makes the font when it is not made yet (the texture through the context's cache).
void makeLoadingFont(LoadingFont& font, GameContext& context);

// With a pipeline that shows no loading screen (the classic one), or none, it does nothing at all.
// Otherwise it gives the screen the progress and the chapter after the context's loadingStage,
// starts it (250 ms before the first frame, none for a named stage) and pumps the event queue.
GameContext::LoadingDraw makeLoadingDraw(const std::unique_ptr<render::IRenderPipeline>& pipeline,
                                         LoadingScreen& screen, LoadingFont& font, GameContext& context);

}  // namespace vexa
