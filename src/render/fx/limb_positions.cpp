/*
 * Builds a function that looks a limb's position up in the pose at the time of the call.
 */
#include "render/fx/limb_positions.h"

#include "models/pose.h"

namespace vexa::gameplay {

LimbPosition limbPositions(const scene::Pose& pose, const Vec3& origin) {
    // Only a pointer is captured, so the pose must outlive the function; origin is a fixed copy.
    const scene::Pose* posed = &pose;
    return [posed, origin](int limb) {
        if (limb < 0 || static_cast<size_t>(limb) >= posed->world.size()) {
            return origin;
        }
        const Mat4& m = posed->world[limb];
        return Vec3(m[12], m[13], m[14]) + origin;
    };
}

}  // namespace vexa::gameplay
