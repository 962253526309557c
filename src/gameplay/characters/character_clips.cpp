// The clip table: look-ups by name and number, playing one clip, blending others over it, and
// the clip marks of the airborne moves.
#include "gameplay/characters/character.h"

#include "models/model_data.h"

#include <cassert>

namespace vexa::gameplay {

// Clips are addressed by number, which is the position of the name in the ordered anims map, or -1
// when the name is unknown. playClip sets the base pose and blendClip then mixes further clips
// into that same pose, so the base comes first. The mark functions compare times stored with the
// clip.
int Character::clipOrdinal(const std::string& name) const {
    int ordinal = 0;
    for (const auto& entry : def().anims) {
        if (entry.first == name) {
            return ordinal;
        }
        ++ordinal;
    }
    return -1;
}

ClipInfo& Character::clipInfo(int clip) {
    if (clip >= 0 && clip < clipCount()) {
        return clips[size_t(clip)];
    }
    // Reset here so that values written through an earlier bad number do not show up again;
    // clipInfoOrSpare skips this reset.
    emptyClip = ClipInfo{};
    return emptyClip;
}

ClipInfo& Character::clipInfoOrSpare(int clip) {
    return clip >= 0 && clip < clipCount() ? clips[size_t(clip)] : emptyClip;
}

void Character::playClip(int clip, float time) {
    if (clip < 0) {
        return;
    }
    assert(clip < clipCount() && "playClip takes clip numbers of the table");
    currentClip = clip;
    currentTime = time;
    const int anim = clips[size_t(clip)].animIndex;
    // Without an animation the clip and time still change, but the pose stays as it was.
    if (anim >= 0) {
        model().sample(model().animations[size_t(anim)], time, pose);
    }
}

void Character::blendClip(int clip, float time, float weight) {
    if (clip < 0) {
        return;
    }
    assert(clip < clipCount() && "blendClip takes clip numbers of the table");
    const int anim = clips[size_t(clip)].animIndex;
    if (anim >= 0) {
        model().blendAnimation(model().animations[size_t(anim)], time, weight, pose);
    }
    if (jawNode >= 0 && weight > 0.0f) {
        mouthBlendClip = clip;
        mouthBlendTime = time;
        mouthBlendWeight = weight < 1.0f ? weight : 1.0f;
    }
}

float Character::clipMarkTime(int clip, const std::string& mark) {
    const ClipInfo& info = clipInfo(clip);
    if (mark == "hitTime") {
        return info.hitTime;
    }
    if (mark == "none") {
        // Lies beyond a real run time, so this mark is not reached.
        return 1e9f;
    }
    return info.endHit;
}

bool Character::reachedGravityMark(int clip, const AirborneProfile& profile) {
    return clipMarkTime(clip, profile.gravityKey) <= clipInfo(clip).runTime;
}

}  // namespace vexa::gameplay
