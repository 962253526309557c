// The props' per-step work: the fade after a break, the hit, idle and break ranges of the current
// checkpoint's props, and the wrecks that fall in place, crush, raise dust, gain their collision
// and start a smoke.
#include "core/base/log.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_json.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// A missing range ends at 0, so a prop put into it leaves it as soon as its frame passes 0.
float rangeEnd(const PropDef& def, size_t n) { return n < def.anims.size() ? def.anims[n].second : 0.0f; }
float rangeStart(const PropDef& def, size_t n) { return n < def.anims.size() ? def.anims[n].first : 0.0f; }

// The wreck settings of the description.
struct WreckRules {
    // Prop indices of the wrecks. The first one is the base from which startWreckSmoke counts its
    // slots.
    std::vector<int32_t> props;
    float crushFrames = 8.0f;
    int32_t power = 10;
    int32_t blow = 100;
    float tolerance = 0.1f;
    int32_t smokeSlotBase = 6;
    int32_t wreckOffset = 25;

    // Reads the settings afresh each time it is built, and updateProps builds one a step. Missing
    // keys or a missing "wrecks" object give the same values as the field defaults.
    explicit WreckRules(const json& d) {
        const json* wrecks = memberOf(d, "wrecks");
        const json none = json::object();
        const json& w = wrecks ? *wrecks : none;
        for (const json& index : listOr(w, "props")) {
            props.push_back(jsonInt(index));
        }
        crushFrames = floatOr(w, "crushFrames", 8.0f);
        power = intOr(w, "power", 10);
        blow = intOr(w, "blow", 100);
        tolerance = floatOr(w, "tolerance", 0.1f);
        smokeSlotBase = intOr(w, "smokeSlotBase", 6);
        const json* cars = memberOf(d, "carExplosions");
        // The same key and default as in explodeCar, so that subtracting it from a wreck's index
        // leads back to its car.
        wreckOffset = cars ? intOr(*cars, "wreckOffset", 25) : 25;
    }
    bool isWreck(int k) const { return std::find(props.begin(), props.end(), k) != props.end(); }
};

// The characters standing under a falling wreck take its crush blow.
void crushUnderWreck(StageWorld& world, const Prop& prop, const WreckRules& rules) {
    const PropDef& def = *prop.def;
    Blow blow;
    blow.power = rules.power;
    blow.blowId = rules.blow;
    blow.count = 1;
    blow.radius = rules.tolerance;
    // Only the ground plan counts: height is not tested, and the tolerance does not widen the box.
    const auto under = [&](const Character& c) {
        return def.pos.x - def.half[0] < c.position.x && c.position.x < def.pos.x + def.half[0] &&
               def.pos.z - def.half[1] < c.position.z && c.position.z < def.pos.z + def.half[1];
    };
    const auto strike = [&](Character& c) {
        blow.sources[0] = c.position;
        // The facing points from the character back to the middle of the wreck, as in explodeCar.
        blow.facing = std::atan2(c.position.x - def.pos.x, c.position.z - def.pos.z) + 3.1416f;
        c.hit(blow);
    };
    // Both lists are copied, so a hit that changes them cannot upset the loops.
    const std::vector<Enemy*> enemies = world.enemies;
    for (Enemy* enemy : enemies) {
        if (under(*enemy)) {
            strike(*enemy);
        }
    }
    const std::vector<Hero*> heroes = world.heroes;
    for (Hero* hero : heroes) {
        if (under(*hero)) {
            strike(*hero);
        }
    }
}

// A wreck at rest smokes from the slot its place in the wreck list gives; a slot counts only
// inside the list, so a wreck listed before the first has none.
void startWreckSmoke(Stage& stage, int k, const WreckRules& rules) {
    std::vector<Vec3>& smokeSlots = stage.smokeSlots;
    // With base 6 and first wreck 25, wreck 27 gets slot 8. front() needs a list that is not
    // empty; the caller has already found k in it.
    const int slot = k + rules.smokeSlotBase - rules.props.front();
    const int count = int(smokeSlots.size());
    if (slot < 0 || slot >= count) {
        return;
    }
    const int n = int(stage.smokes.size());
    int chosen = slot;
    // Swaps the chosen slot to place n: with two smokes running and slot 5 chosen, slots 2 and 5
    // change places and the smoke uses 2. Once there are as many smokes as slots, the slot is used
    // without a swap.
    if (n < count) {
        std::swap(smokeSlots[size_t(n)], smokeSlots[size_t(slot)]);
        chosen = n;  // the taken slots stay at the front in the order taken
    }
    fx::SpriteSet::Handle smoke = fx::SpriteSet::create();
    fx::fillEffect(stage.effects, smoke.get(), 8);
    fx::SpriteSet::setDrawOrder(smoke.get(), 6);
    stage.smokes.push_back(std::move(smoke));
    // Each further smoke starts 0.1 later in its time, so that they do not run in step.
    stage.smokeTimes.push_back(float(n) * 0.1f);
    stage.smokePositions.push_back(smokeSlots[size_t(chosen)]);
}

}  // namespace

// Fades run first and for all props, so a broken prop finishes fading even when the checkpoint
// changes. The frame ranges then advance only for the current checkpoint's props. hitProps and
// explodeCar choose the range; this moves it on and decides what follows.
void Stage::updateProps() {
    const json& d = description->description;
    const WreckRules wrecks(d);
    const float dt = world.worldDt;
    // Ranges are counted in frames at 30 a second: a step of 1/60 second adds 0.5.
    const float frames = dt * 30.0f;
    const float fadeSeconds = context->gameplayChanges.propFadeSeconds;
    for (Prop& prop : props) {
        if (prop.fadeLeft > 0.0f && !prop.gone) {
            prop.fadeLeft -= dt;
            if (prop.fadeLeft <= 0.0f) {
                prop.gone = true;
            } else {
                prop.alpha = prop.fadeLeft / fadeSeconds;
            }
        }
    }
    // A copy, so the loop stays valid if the checkpoint's list changes while the crush blows are
    // dealt.
    const std::vector<int32_t> list = currentCheckpoint().props;
    for (const int32_t k : list) {
        if (k < 0 || size_t(k) >= props.size()) {
            continue;
        }
        Prop& prop = props[size_t(k)];
        if (prop.anim == PropStill || prop.def->anims.empty()) {
            continue;
        }
        const PropDef& def = *prop.def;
        if (prop.anim == PropHitRange) {
            prop.frame += frames;
            // After the hit range the prop returns to its idle loop if it has one, by the same
            // test as in tieToScene. Otherwise it stops, and hitProps can strike it again.
            if (prop.frame > rangeEnd(def, 0)) {
                const bool idles = intOr(def.entry, "nAnims", 0) >= 3 && def.anims.size() >= 3;
                prop.anim = idles ? PropIdleLoop : PropStill;
                if (idles) {
                    prop.frame = rangeStart(def, 2);
                }
            }
        } else if (prop.anim == PropIdleLoop) {
            prop.frame += frames;
            if (prop.frame > rangeEnd(def, 2)) {
                // The loop restarts at its first frame; any overshoot is dropped.
                prop.frame = rangeStart(def, 2);
            }
        } else if (prop.anim == PropBreakRange && !wrecks.isWreck(k)) {
            const float end = rangeEnd(def, 1);
            // Without a fade time the prop fades during the last 10 frames of the break range:
            // with the end at 40, frame 35 gives 1 - 5 / 10 = 0.5.
            if (fadeSeconds <= 0.0f && prop.frame >= end - 10.0f) {
                prop.alpha = 1.0f - (prop.frame - end + 10.0f) / 10.0f;
            }
            prop.frame += frames;
            if (prop.frame > end) {
                prop.anim = PropStill;
                if (fadeSeconds > 0.0f) {
                    // With a fade time the prop is held on its last frame and stays drawn. The
                    // loop at the top of this method lowers its alpha in the following steps and
                    // then sets gone.
                    prop.frame = end;
                    prop.fadeLeft = fadeSeconds;
                } else {
                    prop.gone = true;
                }
                stopAmbientSoundsOf(k);
                logDebug("prop {} removed", k);
            }
        } else if (prop.anim == PropBreakRange) {
            const float end = rangeEnd(def, 1);
            if (prop.frame < end) {  // falling in place
                // With the end at frame 60 and 8 crush frames, the crush starts past frame 52 and
                // strikes on every step up to the one that reaches 60. The old state is read
                // before the frame advances, so that the dust below rises only on the step that
                // crosses the mark.
                const float crushFrom = end - wrecks.crushFrames;
                const bool crushing = prop.frame > crushFrom;
                prop.frame += frames;
                if (prop.frame > crushFrom) {
                    crushUnderWreck(world, prop, wrecks);
                    if (prop.frame >= end) {
                        // The floors and box come only now, after the last crush blow. Kind 2
                        // leaves the checkpoint lists alone, since explodeCar has already entered
                        // the wreck there.
                        addPropCollision(k, k - wrecks.wreckOffset, 2);
                    }
                    if (!crushing) {
                        fx::ParticleEmitter* dust = sparkEmitters[size_t(nextSparkEmitter)].get();
                        fx::ParticleEmitter::setPosition(dust, {def.pos.x, def.pos.y + 0.5f, def.pos.z});
                        fx::ParticleEmitter::setDirection(dust, {5.0f, 0.0f, 5.0f});
                        fx::ParticleEmitter::emit(dust, 40);
                        // The emitters are used in turn, 0 to 5 and round again.
                        nextSparkEmitter = (nextSparkEmitter + 1) % 6;
                    }
                }
            } else {
                // Reached on the step after the fall has ended. Setting PropStill first makes
                // later steps skip the wreck, so its smoke starts just once.
                prop.anim = PropStill;
                startWreckSmoke(*this, k, wrecks);
            }
        }
    }
}

}  // namespace vexa::gameplay
