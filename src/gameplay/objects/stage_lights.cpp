// The stage's lights: the list built once at load from the description, and each frame's light
// list and baked list (the characters' own lights, the developer's debug light, the switched
// stage lights; the bake's chosen lights whatever their switch).
#include "gameplay/stage/stage.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/stage/stage_json.h"
#include "render/render_world.h"

#include <cstdio>
#include <optional>
#include <string>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// VEXA_LIGHT_AT: x, y, z, intensity, range, from-time, to-time.
struct DebugLight {
    bool set = false;
    float v[7] = {0, 0, 0, 0, 0, 0, 0};
};

// Parsed again only when the switch's text changes (tests change it; a run reads it once).
const DebugLight& debugLight() {
    static EnvSwitch at("VEXA_LIGHT_AT");
    static DebugLight parsed;
    static std::optional<std::string> parsedFrom;
    const std::optional<std::string> text = at.value();
    if (text != parsedFrom) {
        parsed = DebugLight{};
        parsed.set = text && std::sscanf(text->c_str(), "%f,%f,%f,%f,%f,%f,%f", &parsed.v[0], &parsed.v[1],
                                         &parsed.v[2], &parsed.v[3], &parsed.v[4], &parsed.v[5], &parsed.v[6]) == 7;
        parsedFrom = text;
    }
    return parsed;
}

render::Light pointLight(const DebugLight& d) {
    render::Light light;
    light.type = 1;
    for (float* colour : {light.diffuse, light.specular}) {
        colour[0] = colour[1] = colour[2] = d.v[3];
        colour[3] = 1.0f;
    }
    light.position = {d.v[0], d.v[1], d.v[2]};
    light.direction = {0, 0, 1};
    light.range = d.v[4];
    light.falloff = 1.0f;
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.0f;
    light.attenuation2 = 0.0f;
    return light;
}

bool switchedOn(const std::vector<uint32_t>& bits, size_t i) {
    return i / 32 < bits.size() && ((bits[i / 32] >> (i % 32)) & 1u) != 0;
}

// An element of bake.lights as an int: a boolean 0 or 1, an integer, a float toward zero; any
// other type raises the library's type error ("type must be number, but is ...").
int lightIndexOf(const json& v) {
    if (v.is_boolean()) {
        return v.get<bool>() ? 1 : 0;
    }
    if (v.is_number_float()) {
        return int(v.get<double>());
    }
    return v.get<int>();
}

}  // namespace

void Stage::setupLights() {
    lights.clear();
    lightSwitches.clear();
    for (const render::Light& entry : description->lights) {
        const size_t i = lights.size();
        if (i / 32 >= lightSwitches.size()) {
            lightSwitches.push_back(0);
        }
        if (entry.enabled != 0) {  // the entry's "onAfterInit"
            lightSwitches[i / 32] |= 1u << (i % 32);
        }
        render::Light light = entry;
        light.enabled = 1;
        light.flags[0] = 0;
        lights.push_back(light);
    }
    lightSwitchCount = int32_t(lights.size());
    cameraLight = -1;
    const json& root = description->description;
    const int entry = root.is_object() && root.contains("cameraLight") ? root["cameraLight"].get<int>() : -1;
    const std::vector<int32_t>& named = description->stageLights;
    if (entry >= 0 && size_t(entry) < named.size()) {
        const int i = named[size_t(entry)];
        // An entry that names no light counts as no camera light: it is never used as an index.
        if (i >= 0 && size_t(i) < lights.size()) {
            cameraLight = i;
            lights[size_t(i)].flags[0] = 1;
        }
    }
}

void Stage::renderLights(render::RenderWorld& out) {
    for (const Hero* h : world.heroes) {
        if (h->lightOn) {
            out.lights.push_back(h->light);
        }
    }
    for (const Enemy* e : world.enemies) {
        if (e->lightOn) {
            out.lights.push_back(e->light);
        }
    }
    const DebugLight& debug = debugLight();
    const float t = world.stageClock;
    if (debug.set && debug.v[5] <= t && t < debug.v[6]) {
        out.lights.push_back(pointLight(debug));
        static bool told = false;
        if (!told) {
            told = true;
            logInfo("debug: a light at ({:.2f},{:.2f},{:.2f}) on t={:.2f}", debug.v[0], debug.v[1], debug.v[2], t);
        }
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        if (switchedOn(lightSwitches, i)) {
            out.lights.push_back(lights[i]);
        }
    }
    bakeLights(out);
}

void Stage::bakeLights(render::RenderWorld& out) const {
    const json& root = description->description;
    if (!root.is_object()) {
        return;
    }
    const auto bake = root.find("bake");
    if (bake == root.end() || !bake->is_object()) {
        return;
    }
    const auto scale = bake->find("rangeScale");
    const float rangeScale = scale != bake->end() ? scale->get<float>() : 1.0f;
    const auto add = [&](const json& element) {
        const int i = lightIndexOf(element);
        if (i >= 0 && size_t(i) < lights.size()) {
            render::Light light = lights[size_t(i)];
            light.range *= rangeScale;
            light.enabled = 1;
            out.bakeLights.push_back(light);
        }
    };
    const auto list = bake->find("lights");
    if (list != bake->end()) {
        if (list->is_structured()) {
            for (const json& element : *list) {  // an array's elements or an object's values
                add(element);
            }
        } else if (!list->is_null()) {
            add(*list);
        }
    }
    out.bakeAmbient = jsonVec3Strict(root.at("ambientColor"));
}

}  // namespace vexa::gameplay
