// What the character tests share: a character class of their own, a stage world on headless
// services, and small rigs written as glTF files.
#pragma once

#include "gameplay/characters/character.h"
#include "gameplay/stage/stage_world.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

using gameplay::Blow;
using gameplay::CharacterAssets;
using gameplay::CharacterCache;
using gameplay::StageWorld;


// The least character: no step of its own.
class TestCharacter : public gameplay::Character {
public:
    using Character::Character;
    void update() override {}
    int hit(const Blow&) override { return 0; }
    bool isHero() const override { return false; }
};

// One bone of a test rig; a bone with a box carries skinned vertices.
struct RigBone {
    std::string name;
    int parent = -1;                        // index in the rig, -1 for a root
    std::array<float, 3> offset{0, 0, 0};   // from the parent, glTF frame
    bool box = true;
    int blendTo = -1;                       // the box's top blends toward this bone
};

// One test animation: each listed bone turns about x from 0 to its angle over the duration.
struct RigAnimation {
    std::string name;
    float duration = 1.0f;
    std::vector<std::pair<int, float>> turns;  // bone, radians at the end
    std::array<float, 3> rootTravel{0, 0, 0};  // the first bone's translation at the end (added)
    std::vector<std::pair<int, float>> holds;  // bone, radians about x held over the whole clip
};

struct RigDesc {
    std::vector<RigBone> bones;
    nlohmann::json extras;                  // the extras of the bone named in extrasOn; the
                                            // skin sample is made only under "heightFromClip"
    std::string extrasOn = "BIP01";
    std::vector<RigAnimation> animations;
    bool ownTexture = false;                // the material keeps its texture under a skin
};

// Writes the rig as a .glb and returns its path.
std::filesystem::path writeRig(const std::filesystem::path& folder, const std::string& name, const RigDesc& rig);

// A stage world over headless services, and characters made from a description and a model.
class CharacterStage {
public:
    explicit CharacterStage(const HeadlessServices::Options& options = {});

    // Assets from a description's JSON and a model file, as the cache would make them.
    std::shared_ptr<CharacterAssets> assets(const nlohmann::json& description, const std::filesystem::path& model);
    // The pack's character of that name, through the cache.
    std::shared_ptr<CharacterAssets> packAssets(const std::string& name);
    std::unique_ptr<TestCharacter> make(std::shared_ptr<CharacterAssets> a, gl::Texture* skin = nullptr);

    HeadlessServices services;
    StageWorld world;
    CharacterCache cache;
    TempDir dir;
};

// A biped rig of 18 bones with BIP01 names: root, pelvis, spine, neck, head, jaw, both arms
// (upper arm, forearm, hand) and both legs (thigh, calf, foot).
RigDesc bipedRig();
// The bone map of bipedRig.
nlohmann::json bipedBones();

}  // namespace vexa::test
