/*
 * Poses one menu hero and places it in the world. load() reads model, mouth rig and timings, then
 * picks an offset that puts the pelvis over the position; update() advances the clip times,
 * samples the pose, turns the jaw and rebuilds the matrices. select() changes from the guard clip
 * to the selected one and starts a cross-fade that update() carries on. Measuring the pelvis
 * overwrites working.world, so all three end with updateMatrices(). select() uses the model
 * unchecked and needs a successful load() first. The last part filters and cycles skin names.
 */
#include "frontend/menu/hero_preview.h"

#include "core/assets/assets.h"
#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/math/mat4.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace vexa::frontend {

const SelectableHero kSelectableHeroes[kSelectableHeroCount] = {
    {"max", "Max", 0.12f},
    {"alfred", "Alfred", 0.13f},
    {"bruce", "Bruce", 0.10f},
    {"lisa", "Lisa", 0.10f},
};

namespace {

using nlohmann::json;

constexpr int kGuardEntry = 0;      // "anims" index of the guard clip
constexpr int kSelectedEntry = 38;  // and of the selected clip

bool traceMouth() {
    static EnvSwitch on("VEXA_TRACE_MOUTH");
    return on.set();
}

// Column-major, with the translation in elements 12 to 14: a yaw of a quarter turn takes +Z to +X.
Mat4 yawMatrix(float yaw) {
    Mat4 m;
    m[0] = std::cos(yaw);
    m[2] = -std::sin(yaw);
    m[8] = std::sin(yaw);
    m[10] = std::cos(yaw);
    return m;
}

// A missing key keeps the clip's present value; a value of the wrong type throws, which
// readTiming() catches.
void readClipTimes(const json& entry, PreviewClip& clip) {
    clip.start = entry.value("start", clip.start);
    clip.end = entry.value("end", clip.end);
    clip.third = entry.value("hitTime", clip.third);
}

}  // namespace

HeroPreview::HeroPreview() {
    guard.end = 0.833f;
    guard.third = 6.667f;
    selected.end = 1.5f;
}

HeroPreview::~HeroPreview() = default;

bool HeroPreview::load(GameContext& context, int heroIndex, float yawGiven, const Vec3& at) {
    hero = heroIndex;
    const SelectableHero& h = kSelectableHeroes[heroIndex];
    model = std::make_unique<scene::Model>();
    if (!model->load(context.assets->modelPath("characters", std::string(h.name) + ".skn"), *context.textures)) {
        logWarn("frontend: cannot load hero {}", h.name);
        return false;
    }
    rest = model->restPose();
    working = rest;
    pelvis = model->findNode("BIP01 PELVIS");
    leftFoot = model->findNode("BIP01 L FOOT");
    readMouthRig();
    skin = std::string(h.name) + ".bmp";
    // The two voices are takes 3 and 4, such as "hmaxv3.wav"; -1 marks a voice that cannot play.
    for (int v = 3; v <= 4; ++v) {
        const std::string file = fmt::format("h{}v{}.wav", h.name, v);
        voices[v - 3] = context.audio ? context.audio->loadSound(context.assets->soundPath(file)) : -1;
    }
    guard.animation = model->findAnimation("guard");
    selected.animation = model->findAnimation("selected");
    readTiming(context);
    guard.time = guard.start;
    selected.time = selected.start;
    // Angles above half a turn become their negative equal: 4.7124 turns into -1.5708.
    yaw = yawGiven > 3.1416f ? yawGiven - 6.2832f : yawGiven;
    position = at;
    if (guard.animation >= 0) {
        model->sample(model->animations[size_t(guard.animation)], 0.0f, working);
    }
    // pelvisOffset() also fills working.world, so it has to run before the left foot's height is
    // read below.
    const Vec3 pelvisAt = pelvisOffset();
    offset = {-pelvisAt.x, 0.0f, -pelvisAt.z};
    position.y += h.lift;
    if (leftFoot >= 0) {
        // Puts the left foot of the first guard pose at position.y, which already includes the
        // hero's lift.
        offset.y = -working.world[size_t(leftFoot)][13];
    }
    updateMatrices();
    return true;
}

// jaw is set only once the node and a three-number axis are found; until then it stays -1 and
// update() leaves the mouth alone. Angle and windows are optional: without them the opening is
// zero.
void HeroPreview::readMouthRig() {
    int root = model->findNode("BIP01");
    if (root < 0) root = model->findNode("BIP02");
    const int jawNode = model->findNode("BIP01 JAW");
    if (root < 0 || jawNode < 0 || model->nodes[size_t(root)].extras.empty()) {
        return;
    }
    // With exceptions off, bad JSON gives a discarded value, which the object test below rejects.
    const json extras = json::parse(model->nodes[size_t(root)].extras, nullptr, false);
    if (!extras.is_object()) return;
    const auto mouth = extras.find("mouth");
    if (mouth == extras.end() || !mouth->is_object()) return;
    const auto axis = mouth->find("axis");
    if (axis == mouth->end() || !axis->is_array() || axis->size() != 3) return;
    for (const json& a : *axis) {
        if (!a.is_number()) return;
    }
    jaw = jawNode;
    jawAxis = {-(*axis)[0].get<float>(), -(*axis)[1].get<float>(), (*axis)[2].get<float>()};
    const auto angle = mouth->find("angle");
    openingAngle = angle != mouth->end() && angle->is_number() ? angle->get<float>() : 0.0f;
    const auto clips = mouth->find("clips");
    if (clips == mouth->end() || !clips->is_object()) return;
    for (const auto& [clip, windows] : clips->items()) {
        if (!windows.is_array()) continue;
        for (const json& w : windows) {
            if (w.is_array() && w.size() == 2 && w[0].is_number() && w[1].is_number()) {
                mouthWindows[clip].emplace_back(w[0].get<float>(), w[1].get<float>());
            }
        }
    }
}

// A missing file keeps the defaults silently, while a parse or type error is logged. Entries read
// before such an error keep their new times.
void HeroPreview::readTiming(GameContext& context) {
    const char* display = kSelectableHeroes[hero].displayName;
    std::ifstream in(context.assets->gameDataPath(std::string("raw/characters/") + display + ".raw.json"));
    if (!in) {
        return;
    }
    try {
        const json doc = json::parse(in);
        const auto anims = doc.find("anims");
        if (anims == doc.end()) return;
        for (const json& entry : *anims) {
            const int index = entry.value("index", -1);
            if (index == kGuardEntry) readClipTimes(entry, guard);
            if (index == kSelectedEntry) readClipTimes(entry, selected);
        }
    } catch (const std::exception& e) {
        logWarn("frontend: {} gamedata unreadable ({})", display, e.what());
    }
}

void HeroPreview::select(GameContext& context) {
    // The guard clip may have carried the pelvis away from position, because update() does not
    // recentre once blend is 1. Taking its place from the last drawn matrices, before the pose is
    // reset, keeps the figure from jumping.
    if (pelvis >= 0) {
        const Vec3 p = working.world[size_t(pelvis)].translationPart();
        position.x = p.x;
        position.z = p.z;
    }
    blend = 0.0f;
    isSelected = true;
    selected.time = selected.start;
    working = rest;
    if (selected.animation >= 0) {
        model->sample(model->animations[size_t(selected.animation)], selected.start, working);
    }
    // The guard pose goes on top at full weight, matching blend = 0, so the change starts from the
    // pose already on screen.
    if (guard.animation >= 0) {
        model->blendAnimation(model->animations[size_t(guard.animation)], guard.time, 1.0f, working);
    }
    recentre();
    updateMatrices();
    const int voice = voices[std::rand() % 2];
    if (voice >= 0 && context.audio) {
        context.audio->play(voice, 0, 0, 0, false);
    }
}

void HeroPreview::update(float dt) {
    // The times before this step are kept, and the main clip and its mouth are sampled at them.
    const float a = guard.time;
    const float b = selected.time;
    if (isSelected) {
        // The fade takes half a second. The guard time stands still meanwhile, and the selected
        // clip holds its last pose once its time reaches the end.
        blend += 2.0f * dt;
        if (b < selected.end) selected.time = b + dt;
    } else {
        guard.time += dt;
        // Six short passes up to guard.end, then one long pass up to guard.third. With the
        // defaults a full cycle is 6 * 0.833 + 6.667, about 11.7 seconds.
        if (guardLoops < 6) {
            if (guard.time >= guard.end) {
                guard.time = guard.start;
                ++guardLoops;
            }
        } else if (guard.time >= guard.third) {
            guard.time = guard.start;
            guardLoops = 0;
        }
    }
    if (!model) return;
    working = rest;
    const PreviewClip& shown = isSelected ? selected : guard;
    if (shown.animation >= 0) {
        model->sample(model->animations[size_t(shown.animation)], isSelected ? b : a, working);
    }
    if (blend < 1.0f && guard.animation >= 0) {
        model->blendAnimation(model->animations[size_t(guard.animation)], guard.time, 1.0f - blend, working);
    }
    if (jaw >= 0) {
        float o = isSelected ? mouthOpening("selected", b) : mouthOpening("guard", a);
        // A mouth open in the guard clip closes along with the fade, and the wider of the two
        // openings wins.
        if (isSelected && blend < 1.0f) o = std::max(o, mouthOpening("guard", guard.time) * (1.0f - blend));
        // A quaternion takes half the angle. The result replaces the jaw's sampled rotation, so a
        // closed mouth is the identity.
        const float half = o * openingAngle * 0.5f;
        const float s = std::sin(half);
        working.rotations[size_t(jaw)] = Quat(std::cos(half), s * jawAxis.x, s * jawAxis.y, s * jawAxis.z);
        if (traceMouth() && isSelected) {
            logInfo("selection mouth {} t {:.3f} k {:.3f}", kSelectableHeroes[hero].name, b, o);
        }
    }
    // After the fade the offset is frozen, so the clip's own pelvis movement shows.
    if (blend < 1.0f) recentre();
    updateMatrices();
}

// Each window ramps up over its first 0.08 seconds and down over its last, and the widest opening
// is smoothed. For a window from 1.0 to 1.5, t = 1.02 gives m = 0.25 and returns about 0.156. A
// window shorter than 0.16 never opens fully.
float HeroPreview::mouthOpening(const char* clip, float t) const {
    const auto found = mouthWindows.find(clip);
    if (found == mouthWindows.end() || found->second.empty()) {
        return 0.0f;
    }
    float m = 0.0f;
    for (const auto& [start, end] : found->second) {
        m = std::max(m, std::min(end - t, t - start) / 0.08f);
    }
    m = std::clamp(m, 0.0f, 1.0f);
    return (3.0f - 2.0f * m) * m * m;
}

Vec3 HeroPreview::pelvisOffset() {
    model->worldMatrices(working, yawMatrix(yaw));
    return pelvis >= 0 ? working.world[size_t(pelvis)].translationPart() : Vec3{0, 0, 0};
}

void HeroPreview::updateMatrices() {
    Mat4 root = yawMatrix(yaw);
    root[12] = position.x + offset.x;
    root[13] = position.y + offset.y;
    root[14] = position.z + offset.z;
    model->worldMatrices(working, root);
}

// The pelvis stays over the root in x and z.
void HeroPreview::recentre() {
    const Vec3 p = pelvisOffset();
    offset.x = -p.x;
    offset.z = -p.z;
}

void SkinPictures::collect(const Assets& assets, const std::string& hero) {
    collectFrom(assets.textureNames(), hero);
}

// Keeps the .bmp names that begin with the hero's name, except its intro picture. The plain skin
// is added when nothing matches, so names is not empty afterwards, which next(), previous() and
// current() rely on.
void SkinPictures::collectFrom(const std::vector<std::string>& all, const std::string& hero) {
    names.clear();
    index = 0;
    const std::string intro = hero + "intro.bmp";
    for (const std::string& name : all) {
        const bool bmp = name.size() >= 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
        if (name.size() > hero.size() && name.compare(0, hero.size(), hero) == 0 && bmp && name != intro) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        names.push_back(hero + ".bmp");
    }
}

const std::string& SkinPictures::next() {
    index = (index + 1) % names.size();
    return names[index];
}

const std::string& SkinPictures::previous() {
    // The index is unsigned, so zero is replaced by the size before subtracting: with three names,
    // 0 goes to 2.
    index = (index == 0 ? names.size() : index) - 1;
    return names[index];
}

}  // namespace vexa::frontend
