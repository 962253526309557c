// MrDrug's construction from his "boss" block and blows, his entrance by behaviour, his think
// (the distance rules and the wait-and-advance rhythm) and his transformed look.
#include "gameplay/bosses/mrdrug.h"

#include "core/base/log.h"
#include "gameplay/bosses/boss_json.h"
#include "gameplay/heroes/hero.h"
#include "gl/texture_cache.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <cmath>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

// block[section][key] when both are objects and the member is present; null otherwise.
const json* sectionMember(const json& block, const char* section, const char* key) {
    const auto s = block.find(section);
    if (s == block.end() || !s->is_object()) return nullptr;
    const auto m = s->find(key);
    return m == s->end() ? nullptr : &*m;
}

std::string sectionString(const json& block, const char* section, const char* key, const std::string& fallback) {
    const json* m = sectionMember(block, section, key);
    return m ? m->get<std::string>() : fallback;
}

// Elements 0 and 1 of an array member; an array shorter than two leaves both values.
void readPair(const json& block, const char* section, const char* key, float& first, float& second) {
    const json* m = sectionMember(block, section, key);
    if (!m || !m->is_array() || m->size() < 2) return;
    first = (*m)[0].get<float>();
    second = (*m)[1].get<float>();
}

}  // namespace

MrDrug::MrDrug(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_, const EnemySpawn& spawn)
    : Boss(world_, std::move(assets_), skin_, spawn) {
    if (!assets || !assets->def) return;
    jumpClip = clipOrdinal("jump");
    entranceClip = clipOrdinal("entering");
    punchClip = clipOrdinal("punch");
    comboClip = clipOrdinal("combo");
    headHitClip = clipOrdinal("headhit");
    readBossBlock();
    // This has to follow readBossBlock(), which may replace the texture's name. While
    // transformTextureRef is empty, draw() leaves the materials as they are.
    if (world && world->context && world->context->textures) {
        transformTextureRef = world->context->textures->get(transformTexture);
    }
    voices.hurt = 2;
    voices.hurtHeavy = 3;
    voices.death = 3;
    // Behaviour 0 leaps in; 2 opens with a punch and moves to the second set of distance rules in
    // thinkWithTarget(); other values start out waiting.
    if (spawn.behaviour == 0) {
        startEntrance();
    } else if (spawn.behaviour == 2) {
        behaviour = 1;
        startAttack(0, true);
    } else {
        status = Waiting;
    }
    // Boss::update() sets engaged once activeNow() is true; he has it from the start, even while
    // Waiting.
    engaged = 1;
}

void MrDrug::readBossBlock() {
    const json boss = def().root.value("boss", json::object());
    fightDistanceSq = boss.value("fightDistanceSq", fightDistanceSq);
    waitingTime = boss.value("waitingTime", waitingTime);
    quakeShake = nestedNumber(boss, "quake", "shake", quakeShake);
    quakeRadius = nestedNumber(boss, "quake", "toleranceSq", quakeRadius);
    quakePower = int(nestedNumber(boss, "quake", "power", float(quakePower)));
    jumpShotVy0 = nestedNumber(boss, "jumpShot", "vy0", jumpShotVy0);
    jumpShotGroundEps = nestedNumber(boss, "jumpShot", "groundEps", jumpShotGroundEps);
    float dirX = 0.0f;
    readPair(boss, "jumpShot", "dir", dirX, jumpShotDirY);
    readPair(boss, "rise", "vy0", riseVy0[0], riseVy0[1]);
    entranceVy0 = nestedNumber(boss, "entrance", "vy0", entranceVy0);
    // The division applies to a described speed and to the fallback alike, so the fallback is
    // given undivided: -3.36 / 80 = -0.042.
    entranceHSpeed = nestedNumber(boss, "entrance", "hSpeed", -3.36f) / 80.0f;
    entranceSlowMo = nestedNumber(boss, "entrance", "slowMo", entranceSlowMo);
    comboWindow = nestedNumber(boss, "counterReact", "comboWindow", comboWindow);
    comboMin = nestedNumber(boss, "counterReact", "comboMin", comboMin);
    transformAt = nestedNumber(boss, "transform", "at", transformAt);
    reviveAt = nestedNumber(boss, "transform", "revive", reviveAt);
    deathAt = nestedNumber(boss, "transform", "death", deathAt);
    transformRadius = nestedNumber(boss, "transform", "toleranceSq", transformRadius);
    transformPower = int(nestedNumber(boss, "transform", "power", float(transformPower)));
    transformTexture = sectionString(boss, "transform", "texture", transformTexture);
    // The block may also name the blow each attack takes its power and reach from; "punch",
    // "turnHit" and "headhit" are used when it does not.
    readBlows(sectionString(boss, "quake", "blow", "punch"), sectionString(boss, "turnAttack", "blow", "turnHit"),
              sectionString(boss, "counterReact", "blow", "headhit"));
}

// A blow the description names gives its power and reach; a missing one keeps the defaults.
void MrDrug::readBlows(const std::string& punch, const std::string& turn, const std::string& head) {
    const auto read = [this](const std::string& name, int32_t& power, float& radius) {
        const auto found = def().blows.find(name);
        if (found == def().blows.end()) return;
        power = found->second.power;
        radius = found->second.toleranceSq;
    };
    read(punch, punchPower, punchRadius);
    read(turn, turnHitPower, turnHitRadius);
    read(head, headHitPower, headHitRadius);
}

// The whole stage runs slowed while he leaps in.
void MrDrug::startEntrance() {
    world->timeScale = entranceSlowMo;
    status = Entering;
    inFlight = false;
    moveLanded = false;
    shotFired = false;
    clipInfo(entranceClip).runTime = 0.0f;
    playClip(entranceClip, 0.0f);
    applyFacing();
    recentreRoot();
    modelOffset = position + rootOffset;
}

// Stores the clip of the current status in blendFromClip, which is why switchToWalking() calls it
// before it sets the new status.
int MrDrug::clipForStatus() {
    switch (status) {
    case Fighting: return blendFromClip = attackIndex != 0 ? comboClip : punchClip;
    case Entering: return blendFromClip = entranceClip;
    case Jump: return blendFromClip = jumpClip;
    case Reacting: return blendFromClip = headHitClip;
    default: return Enemy::clipForStatus();
    }
}

bool MrDrug::think() {
    switch (approach()) {
    case Approach::Paused: return status == Walking;
    case Approach::Target: return thinkWithTarget();
    case Approach::NoTarget: break;
    }
    return thinkWithoutTarget();
}

// Unlike the frame's steering test, he must face the hero himself before he strikes.
bool MrDrug::facesTarget() const {
    // targetIndex must be valid here; approach() has checked it by the time thinkWithTarget()
    // asks.
    const Vec3& h = world->heroes[size_t(targetIndex)]->pelvisPosition;
    const float d = std::fabs(facing - std::atan2(pelvisPosition.x - h.x, pelvisPosition.z - h.z));
    // The difference is not wrapped, so the second test, at 2 pi - 0.594, catches angles on either
    // side of the half turn: 3.1 against -3.1 differs by 6.2, really about 0.08, and passes.
    return d < 0.594f || d > 5.689f;
}

bool MrDrug::thinkWithTarget() {
    const float t = heroDistSq[targetIndex];
    const float u = fightDistanceSq;
    const float lifeShare = maxLife > 0 ? float(life) / float(maxLife) : 0.0f;
    const bool facingHero = facesTarget();
    // For behaviour 0 and a fightDistanceSq of 2: t 7 brings the punch; t 5 the combo, or the
    // jump-shot once he is down to a quarter of his life; t 2 or less the combo at any life. Past
    // 8 he does not strike: up to 9 he waits while he has at least three quarters of his life,
    // otherwise he walks closer.
    if (behaviour == 0) {
        if (t > 4.0f * u) return lifeShare < 0.75f || t > 4.5f * u ? walkRule() : waitRule();
        if (!facingHero) return status == Walking;
        if (t > 3.0f * u) {
            startAttack(0, true);
        } else if (t <= u || lifeShare > 0.25f) {
            startAttack(1, true);
        } else {
            startJumpShot();
        }
        return false;
    }
    const float dy = target->pelvisPosition.y - pelvisPosition.y;
    // Other behaviours, again with 2: a hero no more than 0.7 above him meets the combo up to t 2
    // and the punch from t 12 on. The rules below take the distances between and heroes higher up;
    // the latter get the jump-shot if he faces them and is under three quarters of his life or t
    // is past 4.
    if (dy <= 0.7f && !(t > u && t < 6.0f * u)) {
        if (!facingHero) return status == Walking;
        startAttack(t <= u ? 1 : 0, true);
        return false;
    }
    if (lifeShare < 0.75f || t > 2.0f * u) {
        if (dy > 0.7f && facingHero) {
            startJumpShot();
            return false;
        }
        return walkRule();
    }
    return waitRule();
}

bool MrDrug::thinkWithoutTarget() {
    if (status != Waiting && status != Fighting) backToWaiting(0.0f);
    // targetIndex can outlast the target when approach() finds the hero crowded, so he may still
    // strike at close range. The low random bit picks the punch (0) or the combo (1).
    if (isHeroIndex(targetIndex) && heroDistSq[targetIndex] < fightDistanceSq - 0.3f) {
        absorbRootMotion();
        blendWeight = 0.0f;
        startAttack(int(world->nextRandom() & 1u), false);
    }
    return endFallback();
}

void MrDrug::switchToWalking() {
    // Without this return, a walk already running would have its blend and think pause restarted.
    if (status == Walking) return;
    blendWeight = 0.0f;
    clipForStatus();
    thinkTimer = 0.0f;
    status = Walking;
}

bool MrDrug::walkRule() {
    // He leaves Waiting only after more than waitingTime, and no status before its blend is over:
    // blendWeight past 1, about 0.17 s from 0 at the frame's 6 a second. Until then he goes on as
    // he was.
    if (status == Waiting && waitTimer <= waitingTime) return false;
    if (blendWeight <= 1.0f) return status == Walking;
    switchToWalking();
    return true;
}

bool MrDrug::waitRule() {
    if (waitTimer < waitingTime) {
        if (status != Waiting) backToWaiting(0.0f);
        return status == Walking;
    }
    // An unfinished blend answers true here, where walkRule() answers by the status; for a true
    // without Walking, Boss::stepWalkOrWait() starts the walk itself.
    if (blendWeight <= 1.0f) return true;
    switchToWalking();
    return true;
}

// After the body draw, every mesh it added points at a sphere-mapped copy of its material.
void MrDrug::draw(render::RenderWorld& out) {
    const size_t first = out.meshInstances.size();
    Character::draw(out);
    if (!transformed || !transformTextureRef) return;
    const size_t count = out.meshInstances.size() - first;
    // Sized before the loop because the meshes are given pointers into materialCopies, and a
    // resize among them could move the elements. The copies must stay alive and in place for as
    // long as the render world uses those pointers.
    if (materialCopies.size() < count) materialCopies.resize(count);
    for (size_t i = 0; i < count; ++i) {
        render::MeshInstance& mesh = out.meshInstances[first + i];
        if (!mesh.material) continue;
        scene::Material& copy = materialCopies[i];
        // Copied afresh on each draw, so the mesh's own material stays unchanged and later changes
        // to it still carry over.
        copy = *mesh.material;
        copy.texture = transformTextureRef;
        copy.sphereMap = true;
        copy.technique = "KOVR_1LTGen1";
        mesh.material = &copy;
    }
}

}  // namespace vexa::gameplay
