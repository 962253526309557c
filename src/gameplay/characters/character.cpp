// Character construction: the clip table, the bones, the materials with the skin, the model's
// root extras (motion blur, mouth, hits, hold reach), the height rule, the rig lists and the
// blood emitter; and the base's take.
#include "gameplay/characters/character.h"
#include "core/base/env_switch.h"

#include "core/base/log.h"
#include "core/base/number_text.h"
#include "core/settings/settings.h"
#include "gameplay/characters/corpse_state.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// Builds a character from its description and model, and reads the optional data that the model's
// root node carries as JSON text. The constructor fills the pose, clips, bones and materials
// first, then the model's extras, then the environment's height rule, which may override them, and
// finally the rig lists and blood emitter. The JSON helpers here replace missing or mistyped
// values with fallbacks instead of throwing, so a faulty entry costs only itself. The destructor
// releases the parts in a set order.
float numberIn(const json& object, const char* key, float fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<float>() : fallback;
}

// A wrong element becomes 0 rather than dropping the whole interval it belongs to.
float asNumber(const json& value) { return value.is_number() ? value.get<float>() : 0.0f; }

// "warp": a name, or an integer clamped to 0..3; anything else -1.
int32_t readWarp(const json& value) {
    if (value.is_string()) {
        static const char* const names[] = {"none", "small", "strong", "explosion"};
        for (int32_t i = 0; i < 4; ++i) {
            if (value.get_ref<const std::string&>() == names[i]) {
                return i;
            }
        }
        return -1;
    }
    // The JSON library stores a parsed non-negative integer as unsigned and also answers true to
    // is_number_integer() for it, so this test comes first. Values too large for int64 then still
    // clamp to 3.
    if (value.is_number_unsigned()) {
        return int32_t(std::min<uint64_t>(value.get<uint64_t>(), 3));
    }
    if (value.is_number_integer()) {
        return int32_t(std::clamp<int64_t>(value.get<int64_t>(), 0, 3));
    }
    return -1;
}

HitDef readHitDef(const json& o, const scene::Model& model) {
    HitDef h;
    const auto off = o.find("off");
    // A move switched off returns early with both ends of its window at -1, and its power, spheres
    // and warp are not read.
    if (off != o.end() && off->is_boolean() && off->get<bool>()) {
        h.off = true;
        h.from = -1.0f;
        h.to = -1.0f;
        return h;
    }
    const auto power = o.find("power");
    if (power != o.end() && power->is_number()) {
        h.power = saturatingInt32(power->get<double>());  // a huge power reads as the largest
    }
    h.from = numberIn(o, "from", 0.0f);
    h.to = numberIn(o, "to", 0.0f);
    h.end = numberIn(o, "end", -1.0f);
    const auto spheres = o.find("spheres");
    if (spheres != o.end() && spheres->is_array()) {
        for (const json& s : *spheres) {
            // Every listed object is counted, even one dropped below. Of seven listed with one
            // unknown bone, listedSpheres is 7 and five are kept, since the unknown one takes no
            // slot.
            h.listedSpheres += s.is_object() ? 1 : 0;
            if (h.spheres.size() >= 5 || !s.is_object()) {
                continue;
            }
            const auto bone = s.find("bone");
            HitSphere sphere;
            sphere.node = bone != s.end() && bone->is_string() ? model.findNode(bone->get<std::string>()) : -1;
            if (sphere.node < 0) {
                continue;
            }
            const auto offset = s.find("offset");
            if (offset != s.end() && offset->is_array() && offset->size() == 3 && (*offset)[0].is_number() &&
                (*offset)[1].is_number() && (*offset)[2].is_number()) {
                // The z is negated on reading: [0.1, 0.2, 0.3] becomes (0.1, 0.2, -0.3). A list
                // that is not exactly three numbers leaves the sphere's default offset.
                sphere.offset = {(*offset)[0].get<float>(), (*offset)[1].get<float>(), -(*offset)[2].get<float>()};
            }
            sphere.hasOffset = sphere.offset.x != 0 || sphere.offset.y != 0 || sphere.offset.z != 0;
            sphere.tolSq = numberIn(s, "tolSq", 0.0f);
            h.spheres.push_back(sphere);
        }
    }
    const auto warp = o.find("warp");
    // Without the key the default warp of HitDef stays; a key with an unusable value gives -1.
    if (warp != o.end()) {
        h.warp = readWarp(*warp);
    }
    return h;
}

// The value of VEXA_HEIGHT_RULE: 0 not set, 1 "clip", 2 anything else.
int heightRule() {
    static EnvSwitch rule("VEXA_HEIGHT_RULE");
    const std::optional<std::string> value = rule.value();
    return !value ? 0 : *value == "clip" ? 1 : 2;
}

}  // namespace

Character::Character(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_)
    : world(world_), assets(std::move(assets_)), skin(skin_) {
    // Created before the early return, so both exist even for a character without a model.
    bloodEmitter = fx::ParticleEmitter::create();
    shadow = fx::BoxShadow::create();
    if (!assets || !assets->def || !assets->model) {
        return;  // no description or model (a stand-in of the stage's own tests): the initial values
    }
    const scene::Model& m = model();
    pose = m.restPose();
    drawPose = pose;

    for (const auto& [name, anim] : def().anims) {
        ClipInfo clip{anim.motion, anim.start, anim.end, anim.hitTime, anim.endHit, m.findAnimation(anim.motion), 0.0f};
        // The entry is added even when its motion is missing, with a negative animIndex, so clips
        // keeps one entry for each of the description's anims, in the same order.
        if (clip.animIndex < 0) {
            logWarn("{}: motion '{}' missing in model", def().id, anim.motion);
        }
        clips.push_back(clip);
    }

    int32_t* const bones[] = {&headBone,  &neckBone,  &pelvisBone, &spineBone, &lFootBone,     &rFootBone,
                              &lHandBone, &rHandBone, &lCalfBone,  &rCalfBone, &lUpperArmBone, &rUpperArmBone};
    static const char* const names[] = {"head",  "neck",  "pelvis", "spine", "lFoot",     "rFoot",
                                        "lHand", "rHand", "lCalf",  "rCalf", "lUpperArm", "rUpperArm"};
    // The two tables are paired by position, so a bone added to one needs its name at the same
    // place in the other, and the count here raised.
    for (size_t i = 0; i < 12; ++i) {
        *bones[i] = boneIndex(names[i]);
    }
    holdWeaponAnim = m.findAnimation("holdweapon");
    setupSprings();

    buildMaterials(m, materials);
    // A second copy of the materials as built, apart from the list that may change later.
    baseMaterials = materials;

    readModelExtras();
    // Has to follow readModelExtras(), which assigns heightFromClip and would overwrite the
    // environment's choice.
    readHeightRule();
    buildLimbs();
    classifyRig();
    setupBloodEmitter();
}

void Character::buildMaterials(const scene::Model& m, std::vector<scene::Material>& out) const {
    out.clear();
    for (const auto& material : m.materials) {
        // Each material is copied by value, so setting the skin below leaves the model's own
        // material as it was. A null skin, or a material with its own texture, keeps the model's
        // texture.
        out.push_back(*material);
        if (skin && !material->ownTexture) {
            out.back().texture = skin;
        }
    }
}

Character::~Character() {
    // The corpse record first, then the poses and lists, and the emitter and shadow last of the
    // effects; the assets reference goes with the members.
    corpseState.reset();
    footPose = scene::Pose();
    drawPose = scene::Pose();
    pose = scene::Pose();
    materials.clear();
    baseMaterials.clear();
    shadow.reset();
    bloodEmitter.reset();
}

// The base refuses every hold by returning 0; a character that can be taken overrides this.
int Character::take(const TakeRequest&) { return 0; }

void Character::readModelExtras() {
    const scene::Model& m = model();
    const int root = m.findBipedRoot();
    if (root < 0 || m.nodes[size_t(root)].extras.empty()) {
        return;
    }
    // Parsing with exceptions off turns malformed text into a discarded value, which fails the
    // object test below. All the fields read here then keep their initial values.
    const json extras = json::parse(m.nodes[size_t(root)].extras, nullptr, false);
    if (!extras.is_object()) {
        return;
    }
    const std::string& id = def().id;

    if (const auto blur = extras.find("motionBlur"); blur != extras.end() && blur->is_object()) {
        hasMotionBlur = true;
        for (const auto& [motion, list] : blur->items()) {
            if (!list.is_array()) {
                continue;
            }
            // The entry is created before its triples are checked, so a motion with no usable
            // interval still appears in the map and in the logged count.
            std::vector<Vec3>& intervals = motionBlur[motion];
            for (const json& e : list) {
                if (e.is_array() && e.size() == 3) {
                    intervals.push_back({asNumber(e[0]), asNumber(e[1]), asNumber(e[2])});
                }
            }
        }
        logInfo("character {}: motion blur on {} clips (the model's)", id, motionBlur.size());
    }

    const auto mouth = extras.find("mouth");
    const int jaw = m.findNode("BIP01 JAW");
    // The mouth needs both a jaw node and an axis of three numbers; without either, its clips are
    // ignored as well.
    if (mouth != extras.end() && mouth->is_object() && jaw >= 0) {
        const auto axis = mouth->find("axis");
        if (axis != mouth->end() && axis->is_array() && axis->size() == 3 && (*axis)[0].is_number() &&
            (*axis)[1].is_number() && (*axis)[2].is_number()) {
            jawNode = jaw;
            // Mirroring z turns a point into (x, y, -z), as for the sphere offsets, but a rotation
            // axis into (-x, -y, z) if the angle is to keep its sign. An axis of [1, 0, 0] is
            // therefore stored as (-1, 0, 0), and the angle is read unchanged.
            jawAxis = {-(*axis)[0].get<float>(), -(*axis)[1].get<float>(), (*axis)[2].get<float>()};
            jawAngle = numberIn(*mouth, "angle", 0.0f);
            if (const auto clipList = mouth->find("clips"); clipList != mouth->end() && clipList->is_object()) {
                for (const auto& [motion, list] : clipList->items()) {
                    if (!list.is_array()) {
                        continue;
                    }
                    auto& intervals = mouthClips[motion];
                    for (const json& e : list) {
                        if (e.is_array() && e.size() == 2) {
                            intervals.emplace_back(asNumber(e[0]), asNumber(e[1]));
                        }
                    }
                }
            }
            logInfo("character {}: mouth on {} clips (the model's)", id, mouthClips.size());
        }
    }

    const auto height = extras.find("heightFromClip");
    heightFromClip = height != extras.end() && height->is_boolean() && height->get<bool>();
    // Slot 0 is the front and slot 1 the back. A missing key leaves the initial pair, while an
    // object that gives only one side sets the other to 0.
    for (const auto& [key, out] : {std::pair<const char*, float*>{"holdReach", holdReach}, {"heldLean", heldLean}}) {
        const auto found = extras.find(key);
        if (found != extras.end() && found->is_object()) {
            out[0] = numberIn(*found, "front", 0.0f);
            out[1] = numberIn(*found, "back", 0.0f);
        }
    }

    if (const auto moves = extras.find("hits"); moves != extras.end() && moves->is_object()) {
        // A move is one hit or a list of them. From [A, B, 5, C] A goes to hits, B and C go to
        // extraHits in that order, and the 5 is skipped. A list whose first element is not an
        // object is dropped whole.
        for (const auto& [move, value] : moves->items()) {
            if (value.is_object()) {
                hits[move] = readHitDef(value, m);
            } else if (value.is_array() && !value.empty() && value[0].is_object()) {
                hits[move] = readHitDef(value[0], m);
                for (size_t i = 1; i < value.size(); ++i) {
                    if (value[i].is_object()) {
                        extraHits[move].push_back(readHitDef(value[i], m));
                    }
                }
            }
        }
        if (!hits.empty()) {
            size_t extra = 0;
            for (const auto& entry : extraHits) {
                extra += entry.second.size();
            }
            const size_t off = size_t(std::count_if(hits.begin(), hits.end(), [](const auto& e) { return e.second.off; }));
            logInfo("{} {}: the model's hits: {} moves, {} extra hits, {} off", def().family == "hero" ? "hero" : "enemy",
                    id, hits.size(), extra, off);
        }
    }
}

void Character::readHeightRule() {
    const int rule = heightRule();
    // Unset leaves the model's own choice; "clip" turns the rule on and any other value turns it
    // off, whatever the model says.
    if (rule == 0) {
        return;
    }
    heightFromClip = rule == 1;
    if (heightFromClip) {
        logInfo("character {}: standing on the clips' own height", def().id);
    }
}

void Character::setupBloodEmitter() {
    const CharacterDef::Blood& blood = def().blood;
    // Without settings the violence counts as 3, which gives 3 * 0.0015 + 0.005 = 0.0095 below; a
    // violence of 0 still gives 0.005.
    const int violence = world && world->context && world->context->settings ? world->context->settings->violence : 3;
    fx::ParticleEmitter* e = bloodEmitter.get();
    fx::ParticleEmitter::configure(e, blood.emitter == "spark" ? 0 : 1, float(violence) * 0.0015f + 0.005f,
                                   Vec3{0, 0, 0}, Vec3{0, 3, 3}, 0.1256f, blood.rate);
    fx::ParticleEmitter::setLife(e, blood.particleLife);
    fx::ParticleEmitter::setSparkLife(e, blood.sparkLife);
    fx::ParticleEmitter::setColor(e, blood.baseColor);
    fx::ParticleEmitter::setFadeColor(e, blood.fadeColor);
    fx::ParticleEmitter::setPlaneOffset(e, blood.planeOffset);
    // Without a texture cache this is null, and the emitter is still given its two slots, both
    // holding the same pointer.
    gl::Texture* particle = world && world->context && world->context->textures
                                ? world->context->textures->get("particle.bmp")
                                : nullptr;
    gl::Texture* const textures[2] = {particle, particle};
    fx::ParticleEmitter::setTextures(e, textures, 2);
}

}  // namespace vexa::gameplay
