// The playroom's step: the keys, the hero's life, the respawn and the items the switches ask
// for; and its overlay.
#include "gameplay/scripts/playroom_script.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace vexa::gameplay {

// The position in this list is the enemyIndex that the keys step through and the overlay shows
// plus one. The number of names has to agree with kPlayroomEnemyCount.
const std::array<std::string_view, kPlayroomEnemyCount> kPlayroomEnemies = {
    "billy", "bob",  "brush",  "brushj", "brushs", "droc",  "franco", "jason", "jim",  "john",   "ken",    "neff",  "nox",
    "raster", "rock", "ronny", "roxy",   "scott",  "sdroc", "tarrow", "truz",  "willy", "roger", "mrdrug", "cj100"};

namespace {

// SDL scancodes of the function keys.
enum : int { KeyF1 = 58, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8 };

// The switches read once in a run (again after rereadEnvSwitches).
EnvSwitch heroLifeSwitch("VEXA_PLAYROOM_HERO_LIFE");
EnvSwitch weaponSwitch("VEXA_PLAYROOM_WEAPON");
EnvSwitch heroWeaponSwitch("VEXA_PLAYROOM_HERO_WEAPON");
EnvSwitch groundWeaponSwitch("VEXA_PLAYROOM_GROUND_WEAPON");
EnvSwitch groundPowerUpSwitch("VEXA_PLAYROOM_GROUND_POWERUP");
EnvSwitch bossKillSwitch("VEXA_PLAYROOM_BOSS_KILL");
EnvSwitch blowBehindSwitch("VEXA_PLAYROOM_BLOW_BEHIND");

// An item type from its switch: outside 0..last (or unset) -1, no item.
int itemType(EnvSwitch& sw, int last) {
    const std::optional<std::string> text = sw.value();
    // For last 8, "3" gives 3 and "9" gives -1. Text that does not begin with a number reads as 0,
    // which is a valid type.
    const int type = text ? std::atoi(text->c_str()) : -1;
    return type >= 0 && type <= last ? type : -1;
}

const char* passiveWord(bool passive) { return passive ? "passive" : "active"; }

nlohmann::json vec3Json(const Vec3& p) { return nlohmann::json::array({p.x, p.y, p.z}); }

// What the log says of a freshly armed character: whether it holds the type, its hold pose and
// its hand's hold offset.
std::string armedReport(const Character& c, int type, int heldType) {
    const bool held = c.heldWeapon >= 0 && heldType == type;
    const bool holdPose = c.heldWeapon >= 0 && c.boneIndex("holdweapon") >= 0;
    const int hand = c.rHandBone;
    // The node is checked before the model's node list is indexed with it.
    const bool offset = c.hasModelNode(hand) && hand >= 0 && c.model().nodes[size_t(hand)].hasHoldOffset;
    return fmt::format("{}, hold pose {}, hand offset {}", held ? "held" : "not taken", holdPose ? "on" : "off",
                       offset ? "yes" : "no");
}

}  // namespace

// The environment sets just the starting value; F8 flips it during play.
PlayroomScript::PlayroomScript() : watch(envSet("VEXA_PLAYROOM_WATCH")) {}

PlayroomScript::~PlayroomScript() = default;

void PlayroomScript::onLoad(Stage& stage) {
    gl::Texture* atlas = stage.context->textures ? stage.context->textures->get("text1.tga") : nullptr;
    // The character list holds capitals, digits and some punctuation, which is why overlayText
    // converts its text to upper case.
    font.init(atlas, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.:,;'?!0123456789", 0.6f, 0.6f, 0.0f, 0.0f, 14.0f, 17.0f, 128.0f,
              128.0f);
    logInfo("playroom: {} enemies to play with", kPlayroomEnemyCount);
    // The name must match an entry exactly, in lower case; otherwise enemyIndex keeps its value.
    if (const char* wanted = std::getenv("VEXA_PLAYROOM_ENEMY")) {
        for (int i = 0; i < kPlayroomEnemyCount; ++i) {
            if (kPlayroomEnemies[size_t(i)] == wanted) {
                enemyIndex = i;
            }
        }
    }
}

// Runs the playroom for one step until the end phase, after which the keys stop working too. Keys
// come first, so a change of the safe setting already counts for the hero's life below.
void PlayroomScript::bossUpdate(Stage& stage, float dt, int phase) {
    if (phase >= PhaseEnd) {
        return;
    }
    handleKeys(stage);
    // Waits while the hero is kept safe, because watchHeroes would put the life back to 100 in the
    // same step. It is applied once, so later damage is not undone.
    if (heroLifeSwitch.set() && !heroLifeApplied && !safe) {
        const int life = std::atoi(heroLifeSwitch.value()->c_str());
        for (Hero* hero : stage.world.heroes) {
            hero->life = life;
        }
        heroLifeApplied = true;
    }
    watchHeroes(stage);
    // Once an enemy has been spawned and can no longer be found, the same list entry returns after
    // a little more than 2 s.
    if (spawned && !findCurrent(stage)) {
        respawnTimer += dt;
        if (respawnTimer > 2.0f) {
            spawn(stage, enemyIndex);
        }
    }
    armEnemy(stage, dt);
    armHero(stage, dt);
    layFloorItems(stage, dt);
}

// A key counts once when it goes down, however many steps a frame runs.
void PlayroomScript::readKeys(const Stage& stage) {
    const Input* input = stage.context->input;
    for (int i = 0; i < 8; ++i) {
        // Adding i relies on the eight scancodes being consecutive. Without an input object the
        // keys count as up.
        const bool down = input && input->keyDown(KeyF1 + i);
        // Must be worked out before keyHeld is overwritten: a key held over three steps gives
        // pressed, then not pressed twice.
        keyPressed[i] = down && !keyHeld[i];
        keyHeld[i] = down;
    }
}

void PlayroomScript::handleKeys(Stage& stage) {
    readKeys(stage);
    const auto pressed = [&](int key) { return keyPressed[key - KeyF1]; };
    // One chain, so a step spawns at most once from here even if several of these keys go down
    // together; F1 wins over F3, and F3 over F4.
    if (pressed(KeyF1)) {
        spawn(stage, (enemyIndex + 1) % kPlayroomEnemyCount);
    } else if (pressed(KeyF3)) {
        // Adding the count first keeps the remainder from going negative: index 0 gives 24 % 25,
        // the last enemy. Going forward, 24 wraps to 0.
        spawn(stage, (enemyIndex + kPlayroomEnemyCount - 1) % kPlayroomEnemyCount);
    } else if (pressed(KeyF4) || (stage.phase == PhasePlay && !spawned)) {
        // Besides F4, this makes the first spawn as soon as the play phase is reached.
        spawn(stage, enemyIndex);
    }
    const std::string_view name = kPlayroomEnemies[size_t(enemyIndex)];
    if (pressed(KeyF2)) {
        passive = !passive;
        setFlags(stage);
        logInfo("playroom: {} {}", name, passiveWord(passive));
    }
    if (pressed(KeyF8)) {
        watch = !watch;
        setFlags(stage);
        logInfo("playroom: {} {}", name, watch ? "watches the hero" : "looks ahead");
    }
    if (pressed(KeyF5)) {
        safe = !safe;
        logInfo("playroom: the hero {}", safe ? "kept at full life" : "can be hurt");
    }
    // The findCurrent test is a precondition of testBlow, which uses the enemy without checking it
    // again.
    if ((pressed(KeyF6) || pressed(KeyF7)) && findCurrent(stage)) {
        testBlow(stage, pressed(KeyF7));
    }
}

// Writes both settings to the crowd and the current enemy. An enemy in the list twice does no
// harm, since it receives the same values again.
void PlayroomScript::setFlags(Stage& stage) {
    std::vector<Enemy*> all = presentCrowd(stage);
    if (Enemy* current = findCurrent(stage)) {
        all.push_back(current);
    }
    for (Enemy* e : all) {
        e->inactive = passive;
        e->faceHeroWhileInactive = watch;
    }
}

void PlayroomScript::testBlow(Stage& stage, bool kill) {
    Enemy* enemy = findCurrent(stage);
    const bool bossKill = kill && bossKillSwitch.set();
    // A kill lowers the life to 1 and then goes through the same hit call as a knock-down, so the
    // enemy reacts to a real blow.
    if (kill) {
        enemy->life = 1;
    }
    ++blowCount;
    Blow blow;
    blow.power = bossKill ? 10 : 9;
    // Ordinary test blows get a fresh number, 900001, then 900002 and so on, while the boss kill
    // uses the fixed 1001.
    blow.blowId = bossKill ? 1001 : 900000 + blowCount;
    blow.count = 1;
    blow.sources[0] = enemy->position;
    // Adding half a turn makes the blow face against the enemy, as if struck from the front. With
    // the switch set it shares the enemy's facing and comes from behind.
    blow.facing = blowBehindSwitch.set() ? enemy->facing : enemy->facing + 3.1416f;
    blow.radius = 0.0f;
    const bool took = enemy->hit(blow) != 0;
    // Has to follow the hit, because it depends on the life the blow left.
    if (bossKill && enemy->life < 1) {
        enemy->immune = 1;
    }
    const char* what = !kill ? "knocked down" : bossKill ? "killed with its boss" : "killed";
    logInfo("playroom: {} {} ({})", kPlayroomEnemies[size_t(enemyIndex)], what, took ? "falls" : "no hit");
}

void PlayroomScript::watchHeroes(Stage& stage) {
    for (Hero* hero : stage.world.heroes) {
        // Compared before the safe setting refills the life, so damage is logged even when it is
        // undone. A safe hero hit from 100 to 91 is reported with 91, then set to 100, and that
        // 100 is what the next step compares with.
        if (hero->life < lastHeroLife) {
            logInfo("playroom: {} hit by {}, life {}", hero->def().id, kPlayroomEnemies[size_t(enemyIndex)], hero->life);
        }
        if (safe) {
            hero->life = 100;
        }
        lastHeroLife = hero->life;
    }
}

void PlayroomScript::armEnemy(Stage& stage, float dt) {
    const int type = itemType(weaponSwitch, 8);
    Enemy* enemy = findCurrent(stage);
    if (type < 0 || !enemy || enemyArmed) {
        return;
    }
    // Counts only while there is an enemy to arm, so the half second starts with its presence and
    // not with the stage.
    weaponTimer += dt;
    if (weaponTimer <= 0.5f) {
        return;
    }
    // Set before the attempt, so an enemy that does not take the weapon is not given another one
    // each step.
    enemyArmed = true;
    // The bases 9000, 9100, 9200 and 9300 keep the items of the four switches apart. Type 3
    // becomes 9003 for the enemy, 9103 for the hero and 9203 on the floor.
    stage.runActions({{{"op", "addWeapon"}, {"type", type}, {"id", type + 9000}, {"pos", vec3Json(enemy->position)}}});
    // The enemy takes it as it takes any weapon in reach, so it knows what it holds.
    enemy->grabWeapon({type}, false);
    logInfo("playroom: {} armed with weapon type {}: {}", kPlayroomEnemies[size_t(enemyIndex)], type,
            armedReport(*enemy, type, enemy->heldWeapon));
}

void PlayroomScript::armHero(Stage& stage, float dt) {
    const int type = itemType(heroWeaponSwitch, 8);
    if (type < 0 || heroArmed) {
        return;
    }
    // This timer runs even without a hero, so one that appears after the half second is armed at
    // once.
    heroWeaponTimer += dt;
    if (heroWeaponTimer <= 0.5f || stage.world.heroes.empty()) {
        return;
    }
    heroArmed = true;
    Hero& hero = *stage.world.heroes.front();
    // The weapon is laid at the hero's own position first, because the next call takes one from
    // nearby.
    stage.runActions({{{"op", "addWeapon"}, {"type", type}, {"id", type + 9100}, {"pos", vec3Json(hero.position)}}});
    hero.takeWeaponNear(type);
    logInfo("playroom: the hero {} armed with weapon type {}: {}", hero.def().id, type,
            armedReport(hero, type, hero.heldWeapon));
}

void PlayroomScript::layFloorItems(Stage& stage, float dt) {
    const int weapon = itemType(groundWeaponSwitch, 8);
    const int powerUp = itemType(groundPowerUpSwitch, 9);
    // The two items have separate done flags but share one timer, so when both are asked for they
    // appear in the same step.
    const bool weaponDue = weapon >= 0 && !groundWeaponLaid;
    const bool powerUpDue = powerUp >= 0 && !groundPowerUpLaid;
    if (!weaponDue && !powerUpDue) {
        return;
    }
    if (groundTimer <= 0.5f) {
        groundTimer += dt;
    }
    if (groundTimer <= 0.5f || stage.world.heroes.empty()) {
        return;
    }
    // The items go to opposite sides along x: for a hero at x 5 the weapon lies at 6.2 and the
    // power-up at 3.8, so the two do not overlap.
    const Vec3 at = stage.world.heroes.front()->position;
    if (weaponDue) {
        groundWeaponLaid = true;
        const Vec3 p = at + Vec3{1.2f, 0.0f, 0.0f};
        stage.runActions({{{"op", "addWeapon"}, {"type", weapon}, {"id", weapon + 9200}, {"pos", vec3Json(p)}}});
        logInfo("playroom: weapon type {} laid on the floor at ({:.2f},{:.2f},{:.2f})", weapon, p.x, p.y, p.z);
    }
    if (powerUpDue) {
        groundPowerUpLaid = true;
        const Vec3 p = at - Vec3{1.2f, 0.0f, 0.0f};
        stage.runActions({{{"op", "addPowerup"}, {"type", powerUp}, {"id", powerUp + 9300}, {"pos", vec3Json(p)}}});
        logInfo("playroom: power-up type {} laid on the floor at ({:.2f},{:.2f},{:.2f})", powerUp, p.x, p.y, p.z);
    }
}

std::string PlayroomScript::overlayText(const Stage& stage) const {
    const std::string hero = stage.world.heroes.empty() ? std::string() : stage.world.heroes.front()->def().id;
    std::string text = fmt::format("PLAYROOM, HERO {}\nENEMY {} {} OF {}: {}\n", hero, kPlayroomEnemies[size_t(enemyIndex)],
                                   enemyIndex + 1, kPlayroomEnemyCount, passive ? "PASSIVE" : "ACTIVE");
    // These lines name what a key will do next, so the words are the opposite of the present
    // state: a passive enemy shows MAKE IT ACTIVE.
    text += fmt::format("F1 NEXT  F3 PREVIOUS  F4 AGAIN\nF2 MAKE IT {}  F8 {}\nF5 HERO {}\nF6 KNOCK DOWN  F7 KILL  ESC MENU",
                        passive ? "ACTIVE" : "PASSIVE", watch ? "LOOK AHEAD" : "WATCH ME", safe ? "CAN BE HURT" : "SAFE");
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

void PlayroomScript::render(Stage& stage, render::RenderWorld& world) {
    // The text is rebuilt at each draw, so a key's effect shows without any further update.
    font.draw(world, overlayText(stage), 340.0f, 14.0f, 1.0f, 0xFFFFFFFFu, 0, 1.0f, 1.0f);
}

}  // namespace vexa::gameplay
