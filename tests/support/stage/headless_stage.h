// HeadlessStage: a Stage on the headless services, from the pack's stage or a test's JSON
// (written under a temporary asset root, never into the pack), stepped and drawn without a
// window. By default it builds the stage by hand: it reads the description, copies the
// checkpoints, builds the first checkpoint's walls and floors, places one hero per player at the
// spawn point and looks up the stage's sounds. With load set the stage loads itself, from an
// asset root of the pack's folders with the test's description beside the pack's stages.
#pragma once

#include "gameplay/stage/stage.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexa::test {

class HeadlessStage {
public:
    struct Options {
        HeadlessServices::Options services;
        std::string stage = "stage1";  // the pack's stage of that name, unless description is set
        nlohmann::json description;    // not null: the test's own description, saved as <stage>.json
        int players = 1;
        bool load = false;             // Stage::load instead of the hand-built stage
        std::function<std::unique_ptr<gameplay::StageRecorder>()> recorder;  // empty: none
        std::function<std::unique_ptr<gameplay::StageScript>(const std::string&)> script;  // empty: the factory's
    };

    HeadlessStage();
    explicit HeadlessStage(const Options& options);
    ~HeadlessStage();

    // n steps of dt seconds: the input's frame update, then the stage's step (Stage::update).
    void step(int n, float dt = 0.0125f);
    // Clears the frame's RenderWorld and draws the stage into it.
    void draw();
    uint64_t digest() const;
    // Spawns count of the pack's thugs (life 40) in rows of ten from x = 2; false when the thug
    // does not load or one does not spawn.
    bool spawnThugs(int count);
    // An enemy made from assets at a point, facing that way, life 60 and behaviour 1, owned by the
    // stage and in its world's list; the waves and the spawn rules take no part.
    gameplay::Enemy& placeEnemy(std::shared_ptr<gameplay::CharacterAssets> assets, const Vec3& at, float facing);

    gameplay::Stage& operator*() { return *stage; }
    gameplay::Stage* operator->() { return stage.get(); }

    TempDir root;                            // the test's own stage files
    HeadlessServices services;
    std::unique_ptr<gameplay::Stage> stage;
    bool loaded = false;                     // with load: Stage::load succeeded
};

}  // namespace vexa::test
