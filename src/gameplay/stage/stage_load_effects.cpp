// The load's effects: the flash sprite sets, the spark emitters, the description's emitters, its
// weapons, the sky, the rain and the ambient loops.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "core/base/number_text.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "gameplay/stage/stage_load_steps.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

namespace vexa::gameplay {

using nlohmann::json;

// Reads the text as base 16, so "FFF0F000" gives 0xFFF0F000, the same form as the colour constants
// in loadFlashesAndSparks. The value must be a JSON string: get<std::string>() throws for a bare
// number.
uint32_t hexColor(const json& value) {
    return stoul32(value.get<std::string>(), 16);
}

bool vec3FromJson(const json& value, Vec3& out) {
    // The type is tested as well as the size because size() also counts the members of an object.
    // Elements past the third are ignored.
    if (!value.is_array() || value.size() < 3) {
        return false;
    }
    out = Vec3{jsonFloat(value[0]), jsonFloat(value[1]), jsonFloat(value[2])};
    return true;
}

int32_t collisionMode(const std::string& text) {
    if (text == "inelastic") {
        return 2;
    }
    return text == "elastic" ? 1 : 0;
}

int32_t rainLevel(int32_t atmosphereDetail) {
    if (atmosphereDetail <= 1) {
        return 0;
    }
    // Detail 2 gives 2 - 1 = 1 and detail 3 gives 2. From 4 on the result stays at 3, so a higher
    // setting adds no further level.
    return atmosphereDetail >= 4 ? 3 : atmosphereDetail - 1;
}

namespace {

const json& sectionOf(const Stage& stage, const char* key) {
    // A static null value lets the function return a reference in both cases without it dangling.
    // Callers test is_null(), which treats an absent key and an explicit null alike.
    static const json none;
    const json& d = stage.description->description;
    const auto found = d.find(key);
    return found == d.end() ? none : *found;
}

void giveParticleTextures(Stage& stage, fx::ParticleEmitter* emitter) {
    gl::Texture* particle = stage.context->textures->get("particle.bmp");
    // Both texture slots get the same image.
    gl::Texture* const textures[2] = {particle, particle};
    fx::ParticleEmitter::setTextures(emitter, textures, 2);
}

// One emitter entry; an entry without its "pos" or "velocity" list is skipped.
void addEmitter(Stage& stage, const json& entry) {
    Vec3 position;
    Vec3 velocity;
    const json* pos = memberOf(entry, "pos");
    const json* vel = memberOf(entry, "velocity");
    // Everything required is checked before the emitter is created, so a skipped entry leaves
    // nothing behind in the stage. The null tests come first because the two reads dereference the
    // pointers.
    if (!pos || !vel || !vec3FromJson(*pos, position) || !vec3FromJson(*vel, velocity)) {
        return;
    }
    fx::ParticleEmitter::Handle emitter = fx::ParticleEmitter::create();
    fx::ParticleEmitter* e = emitter.get();
    // Only the exact text "blood" selects kind 1; a missing type or any other text gives kind 0.
    const int32_t kind = stringOr(entry, "type", "spark") == "blood" ? 1 : 0;
    fx::ParticleEmitter::configure(e, kind, floatOr(entry, "radius", 0.02f), position, velocity,
                                   floatOr(entry, "theta", 0.0f), floatOr(entry, "rate", 0.0f));
    fx::ParticleEmitter::setLife(e, floatOr(entry, "particleLife", 1.0f));
    fx::ParticleEmitter::setSparkLife(e, floatOr(entry, "sparkLife", 0.5f));
    // Each colour is set only when the entry names it. Otherwise the emitter keeps what it had
    // after create and configure.
    if (const json* base = memberOf(entry, "baseColor")) {
        fx::ParticleEmitter::setColor(e, hexColor(*base));
    }
    if (const json* fade = memberOf(entry, "fadeColor")) {
        fx::ParticleEmitter::setFadeColor(e, hexColor(*fade));
    }
    fx::ParticleEmitter::setMode(e, collisionMode(stringOr(entry, "collision", "none")));
    if (memberOf(entry, "plane")) {
        fx::ParticleEmitter::setPlaneOffset(e, floatOr(entry, "plane", 0.0f));
    }
    giveParticleTextures(stage, e);
    fx::ParticleEmitter::start(e);
    // The handle moves into the stage's list, which owns the emitter from here on; e was only a
    // borrowed pointer for the calls above.
    stage.emitters.push_back(std::move(emitter));
}

}  // namespace

// Sets up objects that the stage's handles already hold and creates none itself, so those handles
// must be filled before this step runs.
void loadFlashesAndSparks(Stage& stage) {
    for (fx::SpriteSet::Handle& flash : stage.flashSprites) {
        fx::fillEffect(stage.effects, flash.get(), 9);
        fx::SpriteSet::setDrawOrder(flash.get(), 8);
        // The flash sets are filled now but start inactive, so the load itself shows no flash.
        fx::SpriteSet::setActive(flash.get(), false);
    }
    for (fx::ParticleEmitter::Handle& sparks : stage.sparkEmitters) {
        fx::ParticleEmitter* e = sparks.get();
        // Kind 0 is the kind addEmitter uses for "spark". The rate is 0 and start is not called
        // here, unlike for the description's emitters, which addEmitter starts at once.
        fx::ParticleEmitter::configure(e, 0, 0.02f, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 4.0f, 0.0f}, 0.628f, 0.0f);
        fx::ParticleEmitter::setLife(e, 1.5f);
        fx::ParticleEmitter::setSparkLife(e, 0.9f);
        fx::ParticleEmitter::setColor(e, 0xFFF0F000u);
        fx::ParticleEmitter::setFadeColor(e, 0xFFF05000u);
        // Mode 2 is what collisionMode returns for "inelastic".
        fx::ParticleEmitter::setMode(e, 2);
        giveParticleTextures(stage, e);
    }
}

void loadEmitters(Stage& stage) {
    for (const json& entry : listOr(stage.description->description, "emitters")) {
        addEmitter(stage, entry);
    }
}

// A weapon without its "type", "id" or "pos" is not laid.
void layWeapons(Stage& stage) {
    for (const json& entry : listOr(stage.description->description, "weapons")) {
        const json* type = memberOf(entry, "type");
        const json* id = memberOf(entry, "id");
        const json* pos = memberOf(entry, "pos");
        if (!type || !id || !pos) {
            continue;
        }
        int weaponType = type->get<int>();
        const int weaponId = id->get<int>();
        // The swap touches only type 6 in stage1b and only with the setting on; id and position
        // stay as described. Counted from 0, entries 6 and 7 of kWeaponTypes are mitra01 and
        // pistola01, which agrees with the log text.
        if (stage.context->gameplayChanges.rogerPistol && stage.name == "stage1b" && weaponType == 6) {
            weaponType = 7;
            logInfo("stage {}: weapon {} a pistol, not the machine gun (gameplay change)", stage.name, weaponId);
        }
        stage.weapons.add(weaponType, weaponId, jsonVec3(*pos));
    }
}

void loadSky(Stage& stage) {
    const json& sky = sectionOf(stage, "skydome");
    // Without the section the step returns before touching the stage, so stage.sky and
    // skyIn2001Pass keep their earlier values.
    if (sky.is_null()) {
        return;
    }
    stage.skyIn2001Pass = boolOr(sky, "in2001", true);
    stage.sky = fx::Skydome::create();
    fx::SkydomeParams params;
    params.numSubdiv = intOr(sky, "numSubdiv", 3);
    params.vertSweep = floatOr(sky, "vertSweep", 70.0f);
    params.radius = floatOr(sky, "radius", 1.0f);
    params.heightScale = floatOr(sky, "heightScale", 1.0f);
    params.textureScaleU = floatOr(sky, "textureScaleU", 4.0f);
    params.textureScaleV = floatOr(sky, "textureScaleV", 1.0f);
    if (const json* origin = memberOf(sky, "origin")) {
        // The result can be ignored because vec3FromJson leaves its output unchanged on a list
        // that is too short, so the default origin of the params then stays.
        vec3FromJson(*origin, params.origin);
    }
    // The dome turns about the vertical y axis only.
    const Mat4 turn = Mat4::rotation(Vec3{0.0f, 1.0f, 0.0f}, floatOr(sky, "rotationY", 0.0f));
    gl::Texture* texture = stage.context->textures->get(stringOr(sky, "texture", "skydome.bmp"));
    fx::Skydome::build(stage.sky.get(), texture, turn, params);
}

void loadRain(Stage& stage) {
    const json& rain = sectionOf(stage, "rain");
    const int32_t level = rainLevel(stage.context->settings->atmosphereDetail);
    // A low atmosphere detail drops the rain's sound along with its picture, because the sound is
    // started further down in this function.
    if (rain.is_null() || level == 0) {
        return;
    }
    gl::TextureCache& textures = *stage.context->textures;
    stage.rain = fx::Rain::create();
    fx::Rain* r = stage.rain.get();
    fx::Rain::build(r, floatOr(rain, "base", 0.15f), floatOr(rain, "height", 10.0f), floatOr(rain, "radius", 3.0f),
                    floatOr(rain, "deltaRadius", 4.0f), level, intOr(rain, "subdiv", 12), textures.get("rain.tga"),
                    textures.get("rainspurt1.tga"));
    // rainspurt1.tga serves twice, as an argument of build and as the first of the three splash
    // textures.
    fx::Rain::setSplashTextures(r, textures.get("rainspurt1.tga"), textures.get("rainspurt2.tga"),
                                textures.get("rainspurt3.tga"));
    fx::Rain::setSpeed(r, floatOr(rain, "speed", 2.0f));
    const json* sound = memberOf(rain, "sound");
    if (sound && !stage.silent && stage.context->audio) {
        const int id = soundIdByName(*stage.context, sound->get<std::string>());
        // Volume and pan are 0 and the last argument makes it loop, as the matching call in
        // startAmbientSounds shows. The voice is kept at the back of the looping voices.
        stage.loopingVoices.push_back(stage.context->audio->play(id, 0, 0, 0, true));
    }
}

// Each ambient loop goes to the front of the looping voices; an entry without "file" is skipped.
void startAmbientSounds(Stage& stage) {
    if (stage.silent || !stage.context->audio) {
        return;
    }
    const json& sounds = sectionOf(stage, "sounds");
    if (sounds.is_null()) {
        return;
    }
    for (const json& entry : listOr(sounds, "ambient")) {
        const json* file = memberOf(entry, "file");
        if (!file) {
            continue;
        }
        const int id = soundIdByName(*stage.context, file->get<std::string>());
        const int voice = stage.context->audio->play(id, intOr(entry, "volume", 0), intOr(entry, "pan", 0), 0,
                                                     boolOr(entry, "loop", true));
        // Inserting at the front reverses the description's order: entries A then B end up as B,
        // A, followed by voices that were already there, such as the rain's.
        stage.loopingVoices.insert(stage.loopingVoices.begin(), voice);
    }
}

}  // namespace vexa::gameplay
