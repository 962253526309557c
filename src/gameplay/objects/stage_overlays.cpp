// The overlays over the stage picture outside play: the title fading the stage in at the start,
// the fade to black at the end and the game-over screen. Title and game over show their model
// with its own camera in the frame's second pass.
#include "gameplay/stage/stage.h"

#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "gameplay/objects/model_scene.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

constexpr float kPromptDelay = 3.6f;  // seconds of game over before the prompt shows
const char* const kPromptKey = "menu.press_any_key_to_continue";
const char* const kPromptGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-";

// The title camera: eye at the start, its move over the title, and the target.
struct TitleCamera {
    Vec3 eye{0, 0, -3};
    Vec3 eyeDelta{0, 0, -6};
    Vec3 target{0, 0, 0};
};

// An array of three numbers under key, else the fallback.
Vec3 vec3Or(const json& object, const char* key, const Vec3& fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array() || found->size() != 3) {
        return fallback;
    }
    for (const json& v : *found) {
        if (!v.is_number()) {
            return fallback;
        }
    }
    return {(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>()};
}

// "intro"."camera" of the description; each of its values that is missing keeps its default.
TitleCamera titleCamera(const json& root) {
    TitleCamera camera;
    if (!root.is_object()) {
        return camera;
    }
    const auto intro = root.find("intro");
    if (intro == root.end() || !intro->is_object()) {
        return camera;
    }
    const auto found = intro->find("camera");
    if (found == intro->end() || !found->is_object()) {
        return camera;
    }
    camera.eye = vec3Or(*found, "eye", camera.eye);
    camera.eyeDelta = vec3Or(*found, "eyeDelta", camera.eyeDelta);
    camera.target = vec3Or(*found, "target", camera.target);
    return camera;
}

std::string languageOf(const GameContext& context) {
    return context.settings ? context.settings->language : std::string();
}

// The main projection's x scale over its y scale: the picture's height over width.
float aspectOf(const render::RenderWorld& out) {
    return out.projection.m[5] != 0.0f ? out.projection.m[0] / out.projection.m[5] : 0.75f;
}

}  // namespace

void Stage::drawPhaseOverlay(render::RenderWorld& out) {
    if (phase == PhaseStart) {
        drawTitle(out);
    } else if (phase == PhaseEnd) {
        drawEndFade(out, endClock / description->number("timing.endStage", 90.0f));
    } else if (phase == PhaseGameOver) {
        drawGameOver(out);
    }
}

void Stage::drawEndFade(render::RenderWorld& out, float fraction) {
    gl::Texture* white = context->textures ? context->textures->white() : nullptr;
    render::Quad2D quad;
    render::makeQuad(quad, white, {-1000.0f, -1000.0f}, {1640.0f, 1480.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                     render::packColor(0.0f, 0.0f, 0.0f, fraction), 2);
    quad.anchor = 0.5f;
    quad.kind = 6;
    out.quads.push_back(quad);
}

void Stage::drawTitle(render::RenderWorld& out) {
    const float startStage = description->number("timing.startStage", 160.0f);
    const float c = std::min(1.0f, startClock / startStage);
    drawEndFade(out, 1.0f - c);
    if (!titleModel) {
        return;
    }
    out.overlayProgress = c;
    out.titleShowing = true;
    out.overlayTimeUnit = startStage / 25.0f;
    out.overlayLanguage = languageOf(*context);
    KeyWarp warp;
    const bool paced = out.stageExtension != nullptr;
    const float time = paced ? styledTitleTime(out, *titleModel, c, startStage / 30.0f, warp) : startClock / 30.0f;
    const float fov = 3.1416f / (2.0f * c + 2.0f);  // 90 degrees narrowing to 45
    const TitleCamera camera = titleCamera(description->description);
    const Vec3 eye = camera.eye + camera.eyeDelta * c;
    const Mat4 view = Mat4::lookAt(eye, camera.target, {0, 1, 0});
    const Mat4 proj = Mat4::perspective(fov, aspectOf(out), 1.5f, 140.0f);
    drawModelScene(out, *titleModel, titlePose, time, view, proj, frameMaterials, paced ? &warp : nullptr);
}

void Stage::drawGameOver(render::RenderWorld& out) {
    const float g = description->number("timing.gameOver", 150.0f);
    const float f = gameOverCounter / g;
    drawEndFade(out, f);
    out.gameOverShowing = true;
    out.overlaySeconds = gameOverSeconds;
    out.overlayTimeUnit = g / 25.0f;
    out.overlayLanguage = languageOf(*context);
    if (context->gameplayChanges.continuePrompt && gameOverSeconds >= kPromptDelay) {
        if (!gameOverFontBuilt) {
            gl::Texture* atlas = context->textures ? context->textures->get("panels1.tga") : nullptr;
            gameOverFont.init(atlas, kPromptGlyphs, 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
            gameOverFontBuilt = true;
        }
        if (render::blinkOn(gameOverSeconds - kPromptDelay)) {
            const std::string key = kPromptKey;
            out.drawTextCentred(gameOverFont, context->localization ? context->localization->tr(key) : key, 436.0f);
        }
    }
    if (!gameOverModel) {
        return;
    }
    const float shown = std::clamp(f, 0.0f, 1.0f);
    out.overlayProgress = shown;
    KeyWarp warp;
    const bool paced = out.stageExtension != nullptr;
    const float time = paced ? styledTitleTime(out, *gameOverModel, shown, g / 30.0f, warp) : gameOverCounter / 30.0f;
    if (gameOverPose.world.size() != gameOverModel->nodes.size()) {
        gameOverPose = gameOverModel->restPose();
    }
    const Mat4 view = Mat4::lookAt({0.0f, 0.0f, -6.0f - 2.0f * f}, {0, 0, 0}, {0, 1, 0});
    const Mat4 proj = Mat4::perspective(description->number("render.fov", 0.785f), aspectOf(out), 1.5f, 140.0f);
    drawModelScene(out, *gameOverModel, gameOverPose, time, view, proj, frameMaterials, paced ? &warp : nullptr);
    render::Light light;  // white, directional, enabled
    light.direction = {1.0f, -0.5f, 1.0f};
    out.secondLights.push_back(light);
}

}  // namespace vexa::gameplay
