// One hero standing in the menu: its model posed by its idle "guard" clip and, once a player
// locks it, its "selected" clip, with a jaw that opens in authored windows while it speaks.
// Also the table of selectable heroes and the skin pictures the players cycle through.
#pragma once

#include "core/math/vec3.h"
#include "models/pose.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexa {
class Assets;
struct GameContext;
}
namespace vexa::scene {
class Model;
}

namespace vexa::frontend {

struct SelectableHero {
    const char* name;         // builds the model, skin and voice file names
    const char* displayName;  // builds the timing file's name
    float lift;               // world units the figure is raised by
};

constexpr int kSelectableHeroCount = 4;
extern const SelectableHero kSelectableHeroes[kSelectableHeroCount];

// One clip of the preview: its animation and the times the timing file may tune.
struct PreviewClip {
    int animation = -1;
    float start = 0.0f;
    float end = 0.0f;
    float third = 0.0f;  // guard: the long pass's end; selected: the hit time
    float time = 0.0f;
};

class HeroPreview {
public:
    HeroPreview();
    ~HeroPreview();

    bool load(GameContext& context, int hero, float yaw, const Vec3& position);
    // The lock: the figure stays where it stands, plays "selected" and one of its two voices.
    void select(GameContext& context);
    void update(float dt);
    // 0..1: how far the jaw is open at time t of a clip.
    float mouthOpening(const char* clip, float t) const;
    // The pelvis's world position under a root of the yaw alone.
    Vec3 pelvisOffset();
    void updateMatrices();
    // The guard and selected clips' times from the hero's raw description; a file it cannot use
    // leaves the defaults with a warning.
    void readTiming(GameContext& context);

    // Mouth rig.
    int jaw = -1;
    Vec3 jawAxis{0, 0, 0};
    float openingAngle = 0.0f;
    std::map<std::string, std::vector<std::pair<float, float>>> mouthWindows;  // clip -> [start, end]
    // Model and poses.
    std::unique_ptr<scene::Model> model;
    scene::Pose working;
    scene::Pose rest;
    int hero = 0;
    int pelvis = -1;
    int leftFoot = -1;
    PreviewClip guard;     // end 0.833, long end 6.667
    PreviewClip selected;  // end 1.5
    float yaw = 0.0f;
    Vec3 position{0, 0, 0};
    Vec3 offset{0, 0, 0};  // the root stands at position + offset
    float blend = 1.0f;    // the cross-fade from guard to selected
    int guardLoops = 0;
    bool isSelected = false;
    std::string skin;      // replaces the model's textures when drawn
    int voices[2] = {-1, -1};

private:
    void readMouthRig();
    void recentre();
};

// One hero's skin pictures, from the asset index.
class SkinPictures {
public:
    void collect(const Assets& assets, const std::string& hero);
    // From names already sorted, as the asset index gives them.
    void collectFrom(const std::vector<std::string>& names, const std::string& hero);
    const std::string& next();
    const std::string& previous();
    const std::string& current() const { return names[index]; }

    std::vector<std::string> names;
    size_t index = 0;
};

}  // namespace vexa::frontend
