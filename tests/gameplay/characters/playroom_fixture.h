// The pack's playroom on the headless stage, with its box in the collision table, and the
// pack's fighters stood on it in a clip.
#pragma once

#include "character_fixture.h"
#include "support/stage/headless_stage.h"

#include <memory>
#include <string>

namespace vexa::test {

class Playroom {
public:
    // With overlay, the pack's overlay folder is read: max and thug get their 2001 models.
    explicit Playroom(bool overlay = false);

    // A fighter of the pack on the playroom's world.
    std::unique_ptr<TestCharacter> make(const std::string& name);
    // Poses c in the clip at time t with its root at (x, y, z), placed as the steps place it.
    static void standAt(gameplay::Character& c, const Vec3& at, const std::string& clip, float t = 0.0f);
    // n foot-lift frames of dt (the world step's dt and clock advanced).
    void lift(gameplay::Character& c, int n, bool standing, float ground, float dt = 0.0125f);

    gameplay::StageWorld& world() { return stage->world; }

    HeadlessStage stage;
    gameplay::CharacterCache cache;
};

}  // namespace vexa::test
