/*
 * Gives the frontend screens their shared lookups and font setup, with fallbacks when the context
 * has no texture cache or localization, and reads two developer switches from the environment.
 */
#include "frontend/frontend_common.h"

#include "core/settings/localization.h"
#include "gl/texture_cache.h"
#include "render/font.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::frontend {

int findHero(std::string_view id) {
    for (int i = 0; i < 4; ++i) {
        if (id == heroIds[i]) {
            return i;
        }
    }
    return -1;
}

void initTextFont(render::Font& font, gl::Texture* atlas, float scale) {
    // The order of the characters has to match the order of the cells in the atlas.
    font.init(atlas, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.:,;'?!0123456789", scale, scale, 0.0f, 0.0f, 14.0f, 17.0f, 128.0f,
              128.0f);
}

void initPanelsFont(render::Font& font, gl::Texture* atlas) {
    font.init(atlas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f,
              256.0f);
}

gl::Texture* frontendTexture(GameContext& context, std::string_view name) {
    return context.textures != nullptr ? context.textures->get(name) : nullptr;
}

std::string frontendText(GameContext& context, const std::string& key) {
    if (context.localization == nullptr) {
        return key;
    }
    return context.localization->tr(key);
}

bool autoplaySet() {
    // Being set is enough: VEXA_AUTOPLAY=0 turns it on as well.
    return std::getenv("VEXA_AUTOPLAY") != nullptr;
}

int simSteps() {
    static const int steps = [] {
        const char* text = std::getenv("VEXA_SIMSTEPS");
        // atoi gives 0 for text that is no number, which max raises to 1, as it does a negative
        // count.
        return text != nullptr ? std::max(1, std::atoi(text)) : 1;
    }();
    return steps;
}

}  // namespace vexa::frontend
