// PlayroomScript: the enemy test room. One enemy of the game's 25 at a time stands in front of
// the hero; function keys step through them, switch them passive or active, let them watch the
// hero, keep the hero at full life and knock the enemy down or kill it. Developer switches arm
// the enemy or the hero, lay items on the floor and spawn crowds. A text overlay shows the state.
#pragma once

#include "gameplay/scripts/stage_script.h"
#include "render/font.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gameplay {

class Enemy;

// The room's characters, in the order the keys step through them.
constexpr int kPlayroomEnemyCount = 25;
extern const std::array<std::string_view, kPlayroomEnemyCount> kPlayroomEnemies;

class PlayroomScript : public StageScript {
public:
    PlayroomScript();
    ~PlayroomScript() override;

    void onLoad(Stage& stage) override;
    void bossUpdate(Stage& stage, float dt, int phase) override;
    void render(Stage& stage, render::RenderWorld& world) override;

    // Replaces the current enemy (and its crowd) with a fresh one of the table's entry index.
    void spawn(Stage& stage, int index);
    // The current enemy while it is in the stage's list and not gone, else null.
    Enemy* findCurrent(Stage& stage) const;
    std::vector<Enemy*> presentCrowd(Stage& stage) const;
    // The overlay's text, as render draws it.
    std::string overlayText(const Stage& stage) const;

    render::Font font;
    Enemy* currentEnemy = nullptr;  // not owned
    std::vector<Enemy*> crowd;      // not owned
    int32_t enemyIndex = 0;
    bool spawned = false;
    bool passive = true;
    bool safe = true;
    bool enemyArmed = false;
    bool heroArmed = false;
    bool watch = false;
    float respawnTimer = 0.0f;
    float weaponTimer = 0.0f;
    float heroWeaponTimer = 0.0f;
    float groundTimer = 0.0f;
    bool groundWeaponLaid = false;
    bool groundPowerUpLaid = false;
    int32_t lastHeroLife = 100;
    int32_t blowCount = 0;
    bool heroLifeApplied = false;
    bool keyHeld[8] = {};     // F1 to F8 down at the last step
    bool keyPressed[8] = {};  // went down in this step

private:
    void readKeys(const Stage& stage);
    void handleKeys(Stage& stage);
    void testBlow(Stage& stage, bool kill);
    void watchHeroes(Stage& stage);
    void armEnemy(Stage& stage, float dt);
    void armHero(Stage& stage, float dt);
    void layFloorItems(Stage& stage, float dt);
    void setFlags(Stage& stage);
};

}  // namespace vexa::gameplay
