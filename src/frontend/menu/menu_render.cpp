// The menu's picture: the camera and spotlight, the set's objects with the menu's material copies,
// the knobs, gauges, street and heroes, then the rows of the page on show, the notices and the beam.
#include "frontend/menu/menu_state.h"

#include "core/math/angles.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "core/window/window.h"
#include "frontend/frontend_common.h"
#include "frontend/hero_selection.h"
#include "frontend/selection/stage_backdrop.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/draw_2d.h"
#include "state/game_context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vexa::frontend {
namespace {

}  // namespace

// Without a localization table the key itself comes back, so a row still shows something readable.
// The result is a reference, and in that case it refers to the caller's own string, which must
// outlive its use.
const std::string& MenuState::text(GameContext& context, const std::string& key) {
    return context.localization != nullptr ? context.localization->tr(key) : key;
}

// Builds one frame in the render world in a fixed order: the stage backdrop if there is one,
// camera and spotlight, the 3D objects, then the rows, notices and beam. The draw methods share
// the override tag, skin and tints that restyle reads, so each must set them or rely on the
// neutral values left by the one before.
void MenuState::render(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    const Vec3 eye{0.0f, 1.5f + cameraLift, -4.5f};
    const Vec3 target{0.0f, 1.15f, 0.0f};
    // The title shot wins over the backdrop: while it runs, the frame is treated as unstaged even
    // if a stage is available.
    const bool staged = backdropShown() && !scene.titleShot;
    if (staged) {
        // Eye and target are in the menu's own space. The placement carries both into the stage's
        // space, so the stage is seen from the matching viewpoint.
        selection.backdrop->setCamera(selection.placement.transformPoint(eye),
                                      selection.placement.transformPoint(target));
        selection.backdrop->render(world);
        world.hiddenNames = selection.hide.empty() ? nullptr : &selection.hide;
    }
    // These marks are taken after the backdrop has rendered and before the menu adds anything, so
    // everything from them onwards belongs to the menu. Moving them earlier would count stage
    // instances and lights as the menu's.
    const size_t firstInstance = world.meshInstances.size();
    const size_t firstLight = world.lights.size();
    placeCamera(context, eye, target, staged);
    addSpotLight(world, staged ? selection.spot : 1.0f);
    drawTweens(world);
    // The title shot ends the frame here, with its own flat colour in place of the black set by
    // placeCamera, and no rows, notices or beam.
    if (scene.titleShot) {
        for (int i = 0; i < 3; ++i) world.clearColor[i] = scene.titleShotColour[i];
        world.clearColor[3] = 1.0f;
        return;
    }
    drawKnobs(world);
    if (gauge.model) gauge.submit(world, gaugeRows, overrides);
    if (!staged) drawStreet(world);
    drawPreviews(context);
    // Comes after the knobs, gauge and heroes are submitted, so that the range starting at
    // firstInstance includes them.
    if (staged) placeSceneInBackdrop(*this, world, firstInstance, firstLight, eye, target);
    drawRows(context);
    if (context.demo.demo) drawDemoNotice(context);
    drawUpdateOffer(context);
    drawBeam(world, staged ? selection.beam : 1.0f);
}

void MenuState::placeCamera(GameContext& context, const Vec3& eye, const Vec3& target, bool staged) {
    render::RenderWorld& world = *context.renderWorld;
    world.view = Mat4::lookAt(eye, target, {0.0f, 1.0f, 0.0f});
    // The aspect is height over width: 0.75 is 4:3, and a 1920 by 1080 drawable gives 0.5625. The
    // width test also keeps the division from a zero divisor.
    float aspect = 0.75f;
    const bool wide = context.settings != nullptr && context.settings->widescreen;
    if (wide && context.window != nullptr && context.window->drawableWidth > 0) {
        aspect = float(context.window->drawableHeight) / float(context.window->drawableWidth);
    }
    world.projection = Mat4::perspective(0.785375f, aspect, 1.5f, 140.0f);
    world.cameraPos = eye;
    world.clearColorEnabled = true;
    if (staged) return;  // the stage's sky and ambient stay
    world.clearColor[0] = world.clearColor[1] = world.clearColor[2] = 0.0f;
    world.clearColor[3] = 1.0f;
    world.ambient = {0.0f, 0.0f, 0.0f};
}

// The factor dims the light on top of the menu's own dimmer. The tints scale red and green only,
// so blue follows the intensity alone.
void MenuState::addSpotLight(render::RenderWorld& world, float factor) const {
    render::Light light;
    light.type = 2;
    const float s = dimmer * factor;
    light.diffuse[0] = lightIntensity * tintRed * s;
    light.diffuse[1] = lightIntensity * tintGreen * s;
    light.diffuse[2] = lightIntensity * s;
    light.diffuse[3] = 1.0f;
    light.specular[0] = light.specular[1] = light.specular[2] = 0.4f;
    light.position = {2.0f, 3.0f, -10.0f};
    light.direction = Vec3{-2.0f, -2.0f, 8.5f}.normalized();
    // The largest range whose square still fits in a float. With attenuation 1, 0, 0 the light
    // does not fade with distance.
    light.range = std::sqrt(FLT_MAX);
    light.attenuation0 = 1.0f;
    light.attenuation1 = light.attenuation2 = 0.0f;
    light.falloff = 1.0f;
    light.theta = spotAngle / 1.5f;
    light.phi = spotAngle;
    light.enabled = 1;
    world.lights.push_back(light);
}

// The menu's copy of an instance's material, with the tints and skin of the object being drawn.
void MenuState::restyle(render::MeshInstance& instance) {
    // The copy is looked up by source material and current tag, so callers must set overrideTag_
    // before submitting. Changes go to the copy, leaving the model's own material as it was.
    scene::Material* copy = overrides.get(instance.material, overrideTag_);
    copy->specularEnable = true;
    // A copy flagged with its own texture keeps it; the skin replaces the others.
    if (skinTexture_ != nullptr && !copy->ownTexture) copy->texture = skinTexture_;
    instance.material = copy;
    // The tints travel on the instance, not the material, so objects sharing a copy can still be
    // tinted differently.
    instance.spareFloats[0] = tintA_;
    instance.spareFloats[1] = tintB_;
}

void MenuState::drawTweens(render::RenderWorld& world) {
    const auto each = [this](int, render::MeshInstance& instance) { restyle(instance); };
    overrideTag_ = 0;
    skinTexture_ = nullptr;
    for (int i = 0; i < scene.tweens.size(); ++i) {
        const TweenObject& object = scene.tweens[i];
        // During the title shot every object but TitleObject is skipped.
        if (object.hidden || object.node < 0 || (scene.titleShot && i != TitleObject)) continue;
        const bool blocked = i == blockedObject && blockedHighlight > 0.0f;
        // The blocked object's two tints fall at different rates: a highlight of 0.5 gives 0.5 and
        // 0.61, a full one 0 and 0.22.
        tintA_ = blocked ? 1.0f - blockedHighlight : 1.0f;
        tintB_ = blocked ? 1.0f - 0.78f * blockedHighlight : 1.0f;
        scene.drawerOf(i).submit(world, object.node, object.matrix, each);
    }
    // Knobs and street are restyled later without setting tints, so a blocked object's values must
    // not leak into them.
    tintA_ = tintB_ = 1.0f;
}

void MenuState::drawKnobs(render::RenderWorld& world) {
    if (gaugeLayout) return;
    const auto each = [this](int, render::MeshInstance& instance) { restyle(instance); };
    for (int i = 0; i < scene.knobs.size(); ++i) {
        const Knob& knob = scene.knobs[i];
        if (scene.knobBaseNode >= 0) scene.optionsDrawer.submit(world, scene.knobBaseNode, knob.base, each);
        if (scene.knobNode >= 0) scene.optionsDrawer.submit(world, scene.knobNode, knob.knob, each);
    }
}

void MenuState::drawStreet(render::RenderWorld& world) {
    if (!streetShown) return;
    const auto keep = [this](int node) {
        // The first test keeps a negative node from matching a scene node that is itself negative.
        return node >= 0 && (node == scene.houseNode || node == scene.streetNode || node == scene.pavementNode);
    };
    const auto each = [this](int, render::MeshInstance& instance) { restyle(instance); };
    scene.optionsDrawer.submitWhere(world, keep, each);
}

void MenuState::drawPreviews(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    for (const auto& preview : previews) {
        if (!preview || !preview->model) continue;
        // This submit takes no callback, so the hero's instances are found by the list's length
        // before and after, then restyled in a second pass.
        const size_t first = world.meshInstances.size();
        preview->model->submit(world, preview->working, 1.0f);
        // The offset keeps hero tags apart from tag 0, used for the set, so a hero's skin does not
        // land on the set's material copies.
        overrideTag_ = preview->hero + 100;
        skinTexture_ = preview->skin.empty() ? nullptr : frontendTexture(context, preview->skin);
        const bool greyed = context.demo.demo && !demoOffersHero(context.demo, preview->hero);
        tintA_ = greyed ? 0.0f : 1.0f;
        tintB_ = greyed ? 0.45f : 1.0f;
        for (size_t i = first; i < world.meshInstances.size(); ++i) restyle(world.meshInstances[i]);
    }
    overrideTag_ = 0;
    skinTexture_ = nullptr;
    tintA_ = tintB_ = 1.0f;
}

void MenuState::drawRows(GameContext& context) {
    static const std::string loading = "menu.loading";
    static const std::string pressAKey = "menu.press_a_key";
    // Rows fade by darkening the red channel; the packed alpha stays at 1.
    const uint32_t red = render::packColor(rowsAlpha, 0.0f, 0.0f, 1.0f);
    switch (shownPage) {
    case TitlePage:
        drawTitlePage(context);
        break;
    case HeroSelectionPage:
    case LastWordsPage:
        renderHeroSelection(*this, context);
        break;
    case NewGamePage:
        drawRow(context, 1, text(context, loading), 73.0f, 30.0f, -5.0f, red);
        break;
    case NetworkPage:
        drawNetworkPage(context);
        break;
    case ControlListPage:
    case GameOptionsPage:
    case BindingPage:
    case GraphicsPage:
    case MusicPage:
    case VideoModePage:
    case ExtraOptionPage:
        drawOptionRows(context);
        if (shownPage == BindingPage) drawRow(context, 0, text(context, pressAKey), 215.0f, 423.0f, 0.0f, red);
        break;
    default:
        break;
    }
}

void MenuState::drawBeam(render::RenderWorld& world, float factor) const {
    // Zero at a spot angle of 10 degrees, 1 at 20. The quad's left edge stays at 316 while the
    // others move out: at 20 degrees the top is -50, the right 743 and the bottom 362.
    const float s = spotAngle / (kPi / 18.0f) - 1.0f;
    const float d = dimmer * factor;
    world.quads.emplace_back();
    render::makeQuad(world.quads.back(), atlas, {316.0f, -50.0f * s}, {643.0f + 100.0f * s, 312.0f + 50.0f * s},
                     {0.0f, 0.35546875f}, {0.3125f, 0.65625f}, render::packColor(d * tintRed, d * tintGreen, d, 1.0f),
                     3);
}

bool MenuState::italian(const GameContext& context) {
    return context.settings != nullptr && context.settings->language == "it";
}

void MenuState::drawRow(GameContext& context, int font, const std::string& row, float x, float y, float spacing,
                        uint32_t colour) {
    const render::Font& f = fonts[font];
    // With font metrics the row is centred on 320 and the caller's x is ignored: a row 200 wide
    // starts at 220. The x passed in counts only when the metrics are absent.
    if (f.metrics != nullptr) x = 320.0f - f.textWidth(row, spacing) / 2.0f;
    context.renderWorld->drawText(f, row, x, y, spacing, colour | 0xFF000000u, rowBlend, -1, false);
}

void MenuState::drawValue(GameContext& context, float x, float y, const std::string& value, float alpha,
                          bool selected) {
    // Unselected values are drawn at 62 percent, so an alpha of 0.5 gives 0.31 in red and blue.
    // Unlike drawRow, the value starts at the given x.
    const float f = (selected ? 1.0f : 0.62f) * std::clamp(alpha, 0.0f, 1.0f);
    context.renderWorld->drawText(fonts[0], value, x, y, -5.0f, render::packColor(f, 0.0f, f, 1.0f), rowBlend, -1,
                                  false);
}

void MenuState::drawMenuPanel(GameContext& context, float x0, float y0, float x1, float y1, float alpha) {
    render::RenderWorld& world = *context.renderWorld;
    // The panel may append several quads, so the old count marks where they begin and only those
    // get the new kind.
    const size_t first = world.quads.size();
    world.drawPanel(frontendTexture(context, "menu_ui.png"), x0, y0, x1, y1, alpha);
    for (size_t i = first; i < world.quads.size(); ++i) world.quads[i].kind = 5;
}

}  // namespace vexa::frontend
