// The stage's frame: camera and projection, clear colour, ambient and fog from the description,
// the route data for a pipeline's stage extension, the lights (stage_lights.cpp), then every
// stage object drawn in a fixed order. Drawing changes no gameplay state.
#include "gameplay/stage/stage.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "core/window/window.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstring>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

bool classicPipeline(const Settings* settings) { return settings && settings->renderPipeline == "classic"; }

// Height over width of the picture: the window's with "widescreen", else 4:3.
float aspectOf(const Settings* settings, const Window* window) {
    if (!settings || !settings->widescreen) {
        return 0.75f;
    }
    const int w = window ? window->drawableWidth : 0;
    const int h = window ? window->drawableHeight : 0;
    return float(std::max(h, 1)) / float(std::max(w, 1));
}

// The description's colour with the default (true) rule: only at light detail 0, unless its
// "ambient" object says "lowDetailOnly": false.
Vec3 ambientOf(const json& root, const Settings* settings) {
    bool lowDetailOnly = true;
    if (root.is_object()) {
        const auto ambient = root.find("ambient");
        if (ambient != root.end() && ambient->is_object()) {
            const auto only = ambient->find("lowDetailOnly");
            lowDetailOnly = only == ambient->end() || only->get<bool>();
        }
    }
    const bool lowDetail = settings && settings->lightsDetail < 1;
    return !lowDetailOnly || lowDetail ? jsonVec3Strict(root.at("ambientColor")) : Vec3{0, 0, 0};
}

void setFog(const json& root, render::RenderWorld& out) {
    const json& fog = root.at("fog");
    const auto enabled = fog.find("enabled");
    const auto start = fog.find("start");
    const auto end = fog.find("end");
    out.fogEnabled = enabled != fog.end() && enabled->get<bool>();
    out.fogStart = start != fog.end() ? start->get<float>() : 0.0f;
    out.fogEnd = end != fog.end() ? end->get<float>() : 50.0f;
    out.fogColor = jsonVec3Strict(fog.at("color"));
}

}  // namespace

float Stage::routeProgress() const {
    if (backdrop) {
        return backdropProgress;
    }
    if (world.heroes.empty()) {
        return 0.0f;
    }
    Vec3 sum{0, 0, 0};
    for (const Hero* h : world.heroes) {
        sum = sum + h->position;
    }
    const float n = float(world.heroes.size());
    return description->checkpointProgress(checkpoint, {sum.x / n, sum.y / n, sum.z / n});
}

void Stage::setupFrame(render::RenderWorld& out) {
    const Settings* settings = context->settings;
    const json& root = description->description;
    hud.classicLook = hud.panels2001 && settings && settings->renderPipeline == "classic";
    out.view = Mat4::lookAt(camera.eye, camera.target, {0, 1, 0});
    out.projection = Mat4::perspective(description->number("render.fov", 0.785375f),
                                       aspectOf(settings, context->window), description->number("render.near", 1.5f),
                                       description->number("render.far", 140.0f));
    out.cameraPos = camera.eye;
    copyRoute(out);
    const Vec3 clear = jsonVec3Strict(root.at("render").at("clearColor"));
    out.clearColor[0] = clear.x;
    out.clearColor[1] = clear.y;
    out.clearColor[2] = clear.z;
    out.clearColor[3] = 1.0f;
    out.ambient = ambientOf(root, settings);
    setFog(root, out);
}

// The route for a pipeline's stage extension (the classic pipeline reads none of it): the
// successor pairs, the checkpoints entered, the view boxes and the heroes' progress.
void Stage::copyRoute(render::RenderWorld& out) const {
    out.checkpointIndices.assign(checkpointsEntered.begin(), checkpointsEntered.end());
    out.stageList8.clear();
    for (const NextCheckpoints& n : nextCheckpoints) {
        out.stageList8.push_back(uint64_t(uint32_t(n.whenEndPassed)) | uint64_t(uint32_t(n.otherwise)) << 32);
    }
    out.stageList20.clear();
    for (const ViewBox& box : viewBoxes) {
        const float values[5] = {box.minX, box.maxX, box.minZ, box.maxZ, box.floorHeight};
        std::array<uint32_t, 5> bits;
        std::memcpy(bits.data(), values, sizeof values);
        out.stageList20.push_back(bits);
    }
    out.pathParameter = routeProgress();
}

void Stage::render(render::RenderWorld& out) {
    setupFrame(out);
    renderLights(out);
    drawObjects(out);
    drawCharacters(out);
    drawWeather(out);
    drawPhaseOverlay(out);  // title, end fade or game over, under the 2D layer
    drawHudLayer(out);  // the exit menu in its phase, else in play the HUD
}

void Stage::drawObjects(render::RenderWorld& out) {
    if (script) {
        script->preRender(*this, out);
    }
    drawScene(out);
    if (script) {
        script->render(*this, out);
    }
    for (const fx::SpriteSet::Handle& sprite : lightSprites) {
        fx::SpriteSet::draw(sprite.get(), out);
    }
    for (const fx::SpriteSet::Handle& smoke : smokes) {
        fx::SpriteSet::draw(smoke.get(), out);
    }
    for (size_t i = 0; i < std::size(flashSprites); ++i) {
        if (flashSprites[i] && flashSlots[i].inUse) {
            fx::SpriteSet::draw(flashSprites[i].get(), out);
        }
    }
    for (const fx::ParticleEmitter::Handle& sparks : sparkEmitters) {
        fx::ParticleEmitter::draw(sparks.get(), out);
    }
    for (const fx::ParticleEmitter::Handle& emitter : emitters) {
        fx::ParticleEmitter::draw(emitter.get(), out);
    }
    gfxSlot.draw(out);
}

void Stage::drawCharacters(render::RenderWorld& out) {
    for (const std::unique_ptr<Enemy>& e : ownedEnemies) {
        e->draw(out);
        e->drawEffects(out);
    }
    if (!classicPipeline(context->settings)) {
        for (CorpseEntry& corpse : corpses) {
            corpse.enemy->draw(out);
        }
    }
    for (const std::unique_ptr<Hero>& h : ownedHeroes) {
        h->draw(out);
    }
    weapons.draw(out);
    powerUps.draw(out);
    if (!backdrop) {
        hints.draw(out);
    }
}

void Stage::drawWeather(render::RenderWorld& out) {
    if (rain) {
        fx::Rain::draw(rain.get(), out);
    }
    if (sky && (skyIn2001Pass || !classicPipeline(context->settings))) {
        fx::Skydome::draw(sky.get(), out);
    }
}

}  // namespace vexa::gameplay
