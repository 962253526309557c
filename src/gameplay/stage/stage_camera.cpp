// The stage camera: framing the heroes (pulled toward the engaged enemies), the wanted eye on the
// checkpoint's camera path, the height rules, the scroll toward both, the shake and the three
// walls that keep the heroes in the picture.
#include "gameplay/stage/stage.h"

#include "gameplay/stage/stage_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

float horizontalSq(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// The view axis: the horizontal line through the eye toward the target.
struct ViewAxis {
    // The eye is copied in, so an axis stays as it was built even if the camera moves afterwards.
    Vec3 eye;
    float dx;
    float dz;
    float lengthSq;  // at least 1e-12

    // The floor on lengthSq keeps the divisions finite when the eye stands straight above the
    // target. Both dx and dz are then 0, so lateralSq gives 0 and project gives the eye's own
    // ground point, which aimCamera tests for.
    ViewAxis(const Vec3& eye_, const Vec3& target)
        : eye(eye_), dx(target.x - eye_.x), dz(target.z - eye_.z), lengthSq(std::max(1e-12f, dx * dx + dz * dz)) {}

    // Squared distance of p from the axis on the ground, as the squared cross product over the
    // squared length, which needs no square root. Eye (0, 0), target (0, 5) and p (2, 3) give a
    // cross of 10 and 100 / 25 = 4, so p is 2 units off.
    float lateralSq(const Vec3& p) const {
        const float cross = (p.x - eye.x) * dz - (p.z - eye.z) * dx;
        return cross * cross / lengthSq;
    }
    // The foot of the perpendicular from p on the axis, keeping p's own height. t is not clamped,
    // so the foot may lie behind the eye or beyond the target.
    Vec3 project(const Vec3& p) const {
        const float t = ((p.x - eye.x) * dx + (p.z - eye.z) * dz) / lengthSq;
        return {eye.x + t * dx, p.y, eye.z + t * dz};
    }
};

// The description's "cameraHeight" rule, read once per step.
struct HeightRule {
    // Other stands for a mode name that readHeightRule does not know; it adds no lift of its own.
    enum Mode { Quadratic, Linear, Radial, Other };

    Mode mode = Quadratic;
    float nearDistance = 6.0f;
    float farDistance = 7.5f;
    float nearDiv = 1.8f;
    float farK = 0.7f;
    float capY = 8.0f;
    float div = 1.5f;
    float nearRef = 8.0f;
    bool farSqrt = false;
    bool beforeNormalize = false;
    float farDiv = 24.0f;
    float closeLiftDiv = 12.0f;
    bool hasMaxY = false;
    float maxY = 0.0f;
};

// A value that is not a boolean, such as 1, counts as missing and gives the fallback.
bool flagOr(const json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Reads only the keys of the chosen mode; the other fields keep their defaults. A missing or
// non-object rule is read as an empty object and so becomes the quadratic rule.
HeightRule readHeightRule(const json* height) {
    HeightRule rule;
    static const json none = json::object();
    const json& h = height && height->is_object() ? *height : none;
    const auto modeIt = h.find("mode");
    // A mode that is not a string falls back to quadratic, while an unknown string ends up as
    // Other.
    const std::string mode = modeIt != h.end() && modeIt->is_string() ? modeIt->get<std::string>() : "quadratic";
    if (mode == "quadratic") {
        rule.nearDistance = numberOr(h, "near", 6.0f);
        rule.farDistance = numberOr(h, "far", 7.5f);
        rule.nearDiv = numberOr(h, "nearDiv", 1.8f);
        rule.farK = numberOr(h, "farK", 0.7f);
        rule.capY = numberOr(h, "capY", 8.0f);
    } else if (mode == "linear") {
        rule.mode = HeightRule::Linear;
        rule.nearDistance = numberOr(h, "near", 8.0f);
        rule.div = numberOr(h, "div", 1.5f);
        // With nearRef equal to near, the near lift starts from 0 at the near distance. A larger
        // nearRef makes the height jump there.
        rule.nearRef = numberOr(h, "nearRef", rule.nearDistance);
        rule.farSqrt = flagOr(h, "farSqrt", false);
        rule.farDistance = numberOr(h, "far", 9.0f);
    } else if (mode == "radial") {
        rule.mode = HeightRule::Radial;
        rule.beforeNormalize = flagOr(h, "beforeNormalize", false);
        rule.nearDiv = numberOr(h, "nearDiv", 5.0f);
        rule.farDiv = numberOr(h, "farDiv", 24.0f);
    } else {
        rule.mode = HeightRule::Other;
    }
    // Read for every mode, Other included, because the lift for close heroes applies to them all.
    rule.closeLiftDiv = numberOr(h, "closeLiftDiv", 12.0f);
    // The cap exists only when the key is present; hasMaxY tells that apart from a cap at 0.
    if (h.contains("maxY")) {
        rule.hasMaxY = true;
        rule.maxY = numberOr(h, "maxY", 1e30f);
    }
    return rule;
}

// The lift is 0 at a ground distance of 4 units (16 squared) and grows on both sides of it. With
// the default divisors, 3 units give (16 - 9) / 5 = 1.4 and 8 units give (64 - 16) / 24 = 2.
float radialLift(const HeightRule& rule, const Vec3& eye, const Vec3& target) {
    const float a = horizontalSq(eye, target);
    return a < 16.0f ? (16.0f - a) / rule.nearDiv : (a - 16.0f) / rule.farDiv;
}

// Moves one axis of the target toward the focus by the smoothed scroll and the least speed,
// never past the focus, and only while the target lies inside the view box on that side.
void scrollAxis(float& target, float focus, float scroll, float least, float boxMin, float boxMax) {
    // The box is tested before the move, so a step that starts just inside the edge may end a
    // little beyond it.
    if (target > focus && target > boxMin) {
        target = std::max(focus, target + scroll - least);
    } else if (target < focus && target < boxMax) {
        target = std::min(focus, target + scroll + least);
    }
}

}  // namespace

// Looks the key up under "camera." in the description. Without a description every camera number
// is its fallback, so the camera still works.
float Stage::cameraNumber(const char* key, float fallback) const {
    if (!description) {
        return fallback;
    }
    char path[96];
    // snprintf cuts an overlong path instead of writing past the buffer; keys of up to 88
    // characters fit whole.
    std::snprintf(path, sizeof path, "camera.%s", key);
    return description->number(path, fallback);
}

// Puts the camera in place at once, without scrolling. The eye comes from "initialPos", else from
// the first camera key, else it is the origin; the target is the first hero.
void Stage::placeCamera() {
    const json* initial = nullptr;
    if (description && description->description.is_object()) {
        const auto cameraIt = description->description.find("camera");
        if (cameraIt != description->description.end() && cameraIt->is_object()) {
            const auto it = cameraIt->find("initialPos");
            // Points into the stored description without a copy, so it is used only while the
            // description is held.
            initial = it != cameraIt->end() ? &*it : nullptr;
        }
    }
    camera.eye = initial ? jsonVec3(*initial) : description ? description->cameraKeyStart[0] : Vec3{};
    camera.target = world.heroes.empty() ? Vec3{} : world.heroes.front()->pelvisPosition;
    // With the focus on the target and the wanted eye on the eye, there is nothing to scroll
    // toward until aimCamera sets new goals.
    camera.focus = camera.target;
    camera.wantedEye = camera.eye;
    // The description's checkpoints: the load places the camera before it copies them.
    camera.distance = !description || description->checkpoints.empty() ? 5.0f : description->checkpoints.front().camDist[0];
}

// Works out where the camera should go: focus, progress, wanted eye, distance and the heroes that
// hold the scroll. It moves neither the eye nor the target; cameraStep and moveCameraTarget do
// that. It also counts down two timers by the step's time, so it must run once per step.
void Stage::aimCamera() {
    const CheckpointDef& ck = currentCheckpoint();
    const float dt = world.worldDt;
    const size_t heroCount = world.heroes.size();

    // 1-2. The heroes' sums and the framed enemies.
    const float lift = cameraNumber("viewTranslationY", 0.5f);
    Vec3 sums;
    for (const Hero* hero : world.heroes) {
        sums = {sums.x + hero->pelvisPosition.x, sums.y + hero->pelvisPosition.y + lift, sums.z + hero->pelvisPosition.z};
    }
    bool frameAll = false;
    // Compared with a squared distance, so a value of 100 means within 10 units. The default of -1
    // turns the rule off.
    const float frameBossWithin = cameraNumber("frameBossWithin", -1.0f);
    if (boss && heroCount > 0 && frameBossWithin > 0.0f) {
        const float n = static_cast<float>(heroCount);
        frameAll = horizontalSq(boss->pelvisPosition, {sums.x / n, sums.y / n, sums.z / n}) < frameBossWithin;
    }
    Vec3 enemySums;
    int count = 0;
    int weight = 0;
    for (const Enemy* enemy : world.enemies) {
        // Near the boss, the enemies that are not engaged count too.
        if (frameAll || enemy->engaged) {
            ++count;
            weight += enemy->life;
            // Each enemy weighs as much as its remaining life. With 30 life at x = 0 and 10 life
            // at x = 8, the sum is 80 and the weight 40, so the centre lies at x = 2.
            const float w = static_cast<float>(enemy->life);
            const Vec3& p = enemy->pelvisPosition;
            enemySums = {enemySums.x + w * p.x, enemySums.y + w * p.y, enemySums.z + w * p.z};
        }
    }
    if (script) {
        // Called while the sums are still undivided, ahead of the checks on count and weight.
        script->cameraInterest(*this, enemySums, count, weight);
    }
    if (camera.bossFrameTimer > 0.0f) {
        camera.bossFrameTimer -= dt;
    }

    // 5-6. The focus.
    if (heroCount > 0) {
        const float n = static_cast<float>(heroCount);
        camera.focus = {sums.x / n, sums.y / n, sums.z / n};
        // The weight is the divisor, and it is 0 when the counted enemies have no life left.
        if (count > 0 && weight != 0) {
            const float w = static_cast<float>(weight);
            const Vec3 enemyCentre{enemySums.x / w, enemySums.y / w, enemySums.z / w};
            // camera.distance is still the last step's value here, as this step's is set further
            // down. At a distance of 5 the limit is 37.5, about 6.1 units on the ground.
            if (horizontalSq(enemyCentre, camera.focus) < 1.5f * camera.distance * camera.distance ||
                camera.bossFrameTimer > 0.0f) {
                // Started only once it has run out, not renewed each step. Once the enemies come
                // into range they keep their pull for 3 seconds, so the focus does not flicker
                // when they hover at the limit.
                if (!(camera.bossFrameTimer > 0.0f)) {
                    camera.bossFrameTimer = 3.0f;
                }
                // The heroes weigh p and the enemies 1. With p = 4, heroes at x = 0 and enemies at
                // x = 10, the focus moves to x = 2.
                const float p = cameraNumber("playersViewImportance", 4.0f);
                const Vec3& f = camera.focus;
                camera.focus = {(p * f.x + enemyCentre.x) / (p + 1.0f), (p * f.y + enemyCentre.y) / (p + 1.0f),
                                (p * f.z + enemyCentre.z) / (p + 1.0f)};
            }
        }
    }
    if (script) {
        // The script comes after the enemy pull, so it sees the finished focus.
        script->adjustCameraTarget(*this, camera.focus);
    }

    // 7. Progress along the checkpoint: 1.2 times the squared projected fraction.
    const Vec3& s = ck.start;
    const float dx = ck.end.x - s.x;
    const float dz = ck.end.z - s.z;
    const float pathSq = dx * dx + dz * dz;
    // A checkpoint whose start and end share a ground point has no path to measure, so it counts
    // as finished at once.
    if (!(pathSq > 0.0f)) {
        cameraProgress = 1.0f;
        cameraAtEnd = true;
    } else {
        const float t = ((camera.target.x - s.x) * dx + (camera.target.z - s.z) * dz) / pathSq;
        const float qx = s.x + t * dx - s.x;
        const float qz = s.z + t * dz - s.z;
        // The squared distance along the path is set against the checkpoint's own lengthSq, not
        // against the path just measured. When both are equal, halfway gives 1.2 * 0.25 = 0.3, and
        // the end is reached at about 91 percent of the path.
        const float g = 1.2f * (qx * qx + qz * qz) / ck.lengthSq;
        cameraAtEnd = g >= 1.0f;
        cameraProgress = cameraAtEnd ? 1.0f : (g > 0.0f ? g : 0.0f);
    }

    // 8. The wanted eye on the camera path; checkpoints past the stored keys use the last key.
    const int key = std::clamp(checkpoint, 0, kCameraKeySlots - 1);
    const Vec3 ks = description ? description->cameraKeyStart[key] : Vec3{};
    const Vec3 ke = description ? description->cameraKeyEnd[key] : Vec3{};
    camera.wantedEye = {ks.x + (ke.x - ks.x) * cameraProgress, ks.y + (ke.y - ks.y) * cameraProgress,
                        ks.z + (ke.z - ks.z) * cameraProgress};
    // Cleared each step and set again by the cone test at the end.
    camera.outOfView = 0;

    // 10-11. The spread of the engaged enemies and the heroes across the view, and the distance.
    const ViewAxis axis(camera.eye, camera.target);
    const float evilFact = cameraNumber("evilDistanceFact", 2.5f);
    const float goodFact = cameraNumber("goodDistanceFact", 7.0f);
    float spread = 0.0f;
    int framed = 0;
    for (const Enemy* enemy : world.enemies) {
        if (enemy->engaged && framed < 20) {
            ++framed;
            // The spread is a squared distance: an engaged enemy 4 units off the axis gives 2.5 *
            // 16 = 40 and asks for about 6.3 units of distance.
            spread = std::max(spread, evilFact * axis.lateralSq(enemy->pelvisPosition));
        }
    }
    for (size_t i = 0; i < heroCount; ++i) {
        const float lateral = axis.lateralSq(world.heroes[i]->pelvisPosition);
        // Kept for the cone test below; heroes past the array's size are measured again there.
        if (i < StageCamera::kMaxHeroes) {
            camera.heroLateral[i] = lateral;
        }
        spread = std::max(spread, goodFact * lateral);
    }
    // Each hero after the first adds a fifth of the base distance: three heroes on a base of 5
    // give 7.
    float distance = ((static_cast<float>(heroCount) - 1.0f) * 0.2f + 1.0f) * ck.camDist[0];
    // Compared as squares, so the root is taken only when the spread wins. The checkpoint's
    // greatest distance then limits it.
    if (spread > distance * distance) {
        distance = std::min(std::sqrt(spread), ck.camDist[1]);
    }
    if (checkpointChangeTimer > 0.0f) {
        checkpointChangeTimer -= dt;
        // The zoom shrinks toward 1 as the timer runs out. With half of ckChangeTime left it is
        // 1.25, which turns a distance of 5 into 6.25. The zoomed distance may exceed the
        // checkpoint's greatest by a fifth.
        const float zoom = checkpointChangeTimer / cameraNumber("ckChangeTime", 1.0f) * 0.5f + 1.0f;
        distance = std::min(zoom * distance, 1.2f * ck.camDist[1]);
    }
    camera.distance = distance;

    // 13-17. The eye at the distance from the target, and its height.
    const json* heightJson = nullptr;
    if (description && description->description.is_object()) {
        const auto it = description->description.find("cameraHeight");
        heightJson = it != description->description.end() ? &*it : nullptr;
    }
    const HeightRule rule = readHeightRule(heightJson);
    // A reference, so each change below lands in camera.wantedEye.
    Vec3& wanted = camera.wantedEye;
    // Lifting before the normalization only tilts the view and keeps the eye at the distance.
    // Lifting after it, in the switch below, leaves the ground position alone and changes the
    // distance.
    if (rule.mode == HeightRule::Radial && rule.beforeNormalize) {
        wanted.y += radialLift(rule, camera.eye, camera.target);
    }
    // Only the direction from the target to the path's eye is kept; its length gives way to the
    // distance found above.
    const Vec3 away = Vec3{wanted.x - camera.target.x, wanted.y - camera.target.y, wanted.z - camera.target.z}.normalized();
    wanted = {camera.target.x + distance * away.x, camera.target.y + distance * away.y,
              camera.target.z + distance * away.z};
    switch (rule.mode) {
    case HeightRule::Quadratic:
        // Between near and far the height stays as it is. Nearer, the lift grows with the square:
        // a distance of 5 gives 1 / 1.8, about 0.56. The floor at minY applies only to this
        // branch.
        if (rule.nearDistance > distance) {
            const float d = rule.nearDistance - distance;
            wanted.y = std::max(wanted.y + d * d / rule.nearDiv, ck.view.minY);
        } else if (distance > rule.farDistance) {
            const float d = rule.farDistance - distance;
            // At a distance of 8 with the greatest distance also 8, the lift is (0.7 + 1) * 0.25 =
            // 0.425. The cap capY holds only on this far side.
            wanted.y = std::min(wanted.y + (rule.farK + distance / ck.camDist[1]) * d * d, rule.capY);
        }
        break;
    case HeightRule::Linear:
        if (rule.nearDistance > distance) {
            // With the default numbers, a distance of 5 lifts the eye by (8 - 5) / 1.5 = 2.
            wanted.y = std::max(wanted.y + (rule.nearRef - distance) / rule.div, ck.view.minY);
        } else if (rule.farSqrt) {
            if (distance > rule.farDistance) {
                wanted.y += std::sqrt(distance - rule.farDistance) / rule.div;
            }
        } else {
            wanted.y += (distance - rule.nearDistance) / rule.div;
        }
        break;
    case HeightRule::Radial:
        if (!rule.beforeNormalize) {
            wanted.y += radialLift(rule, camera.eye, camera.target);
        }
        break;
    case HeightRule::Other:
        break;
    }
    // The hero closest to the wanted eye on the ground decides the lift, which does not add up
    // over heroes. Within 4 units it grows to 16 / 12, about 1.33, right under the eye, by
    // default.
    float closeLift = 0.0f;
    for (const Hero* hero : world.heroes) {
        const float d2 = horizontalSq(hero->pelvisPosition, wanted);
        if (d2 < 16.0f) {
            closeLift = std::max(closeLift, (16.0f - d2) / rule.closeLiftDiv);
        }
    }
    if (closeLift > 0.0f) {
        wanted.y += closeLift;
    }
    // Applied last, so it also limits the lift for close heroes.
    if (rule.hasMaxY) {
        wanted.y = std::min(rule.maxY, wanted.y);
    }

    // 18. A hero outside the cone around the view axis holds the scroll.
    for (bool& holds : camera.heroHolds) {
        holds = false;
    }
    if (!(std::fabs(camera.target.z - camera.eye.z) < 1e-6f)) {
        for (size_t i = 0; i < heroCount; ++i) {
            const Vec3& p = world.heroes[i]->pelvisPosition;
            const float lateral = i < StageCamera::kMaxHeroes ? camera.heroLateral[i] : axis.lateralSq(p);
            const Vec3 q = axis.project(p);
            // True when the foot falls on the eye itself, as it does for every hero when the eye
            // is straight above the target; such a hero does not hold the scroll.
            const bool atEye = q.x == camera.eye.x && q.z == camera.eye.z;
            // Both sides are squared, so 0.26 is a slope of about 0.51, or 27 degrees to each
            // side. With the foot 10 units from the wanted eye, a hero 5.1 units off the axis
            // holds the scroll.
            if (lateral >= 0.26f * horizontalSq(q, wanted) && !atEye) {
                camera.outOfView = 1;
                if (i < StageCamera::kMaxHeroes) {
                    camera.heroHolds[i] = true;
                }
            }
        }
    }
}

// One camera step. aimCamera must come first, as it sets the goals and outOfView that the moves
// read, and the eye moves before the target because the walls are built from both.
void Stage::cameraStep() {
    aimCamera();
    const float k = world.k;
    camera.hold = camera.outOfView;
    const float slowness = cameraNumber("viewSlowness", 25.0f);
    const float maxScroll = cameraNumber("maxCameraScroll", 0.1f);
    if (camera.hold) {
        camera.eyeScroll[0] = camera.eyeScroll[1] = 0.0f;
    } else {
        // Each axis covers 1/25 of its gap by default, up to 0.1: a gap of 1 gives 0.04, while a
        // gap of 5 would give 0.2 and is held to 0.1.
        camera.eyeScroll[0] = std::clamp((camera.wantedEye.x - camera.eye.x) / slowness, -maxScroll, maxScroll);
        camera.eyeScroll[1] = std::clamp((camera.wantedEye.z - camera.eye.z) / slowness, -maxScroll, maxScroll);
    }
    if (!camera.outOfView) {
        camera.eye.x += camera.eyeScroll[0] * k;
        camera.eye.z += camera.eyeScroll[1] * k;
    }
    // The height follows even while a hero holds the ground scroll, and it has no speed limit.
    camera.eye.y += (camera.wantedEye.y - camera.eye.y) / slowness * k;
    moveCameraTarget();
    if (phase == PhasePlay) {
        updateCheckpointExit();  // sees this step's cameraAtEnd
    }
}

// Moves the look-at point toward the focus, applies the shake, and then rebuilds what depends on
// the view: the camera light, the three walls and the view heading.
void Stage::moveCameraTarget() {
    const CheckpointDef& ck = currentCheckpoint();
    const float k = world.k;
    const float slowness = cameraNumber("viewSlowness2", 20.0f);
    Vec3& target = camera.target;
    const Vec3& focus = camera.focus;
    // Zero speeds are also copied to prevTargetScroll below, so the target starts again from rest
    // after a hold.
    if (camera.hold) {
        camera.targetScroll[0] = camera.targetScroll[1] = 0.0f;
    } else {
        // One fifth new speed and four fifths old, which softens starts and stops. From rest with
        // a gap of 2 and k = 1 this gives 0.1 / 5 = 0.02. k is already in the new part, so the
        // result is not scaled again.
        camera.targetScroll[0] = ((focus.x - target.x) / slowness * k + 4.0f * camera.prevTargetScroll[0]) / 5.0f;
        camera.targetScroll[1] = ((focus.z - target.z) / slowness * k + 4.0f * camera.prevTargetScroll[1]) / 5.0f;
    }
    if (!camera.outOfView) {
        // The smoothed speed fades as the gap closes; this least speed carries the target over the
        // last stretch.
        const float least = k * cameraNumber("minTargetScroll", 0.002f);
        scrollAxis(target.x, focus.x, camera.targetScroll[0], least, ck.view.minX, ck.view.maxX);
        scrollAxis(target.z, focus.z, camera.targetScroll[1], least, ck.view.minZ, ck.view.maxZ);
    }
    camera.prevTargetScroll[0] = camera.targetScroll[0];
    camera.prevTargetScroll[1] = camera.targetScroll[1];
    if (focus.y < target.y) {
        target.y = std::max(focus.y, target.y - (target.y - focus.y) / slowness * k);
    }
    // The target may sink freely but rises only while it is below viewMaxY, so a focus that climbs
    // high does not lift the view without end.
    if (target.y < focus.y && target.y < cameraNumber("viewMaxY", 1.4f)) {
        target.y = std::min(focus.y, target.y + (focus.y - target.y) / slowness * k);
    }

    // The shake jolts the target at each 0.05 s multiple the shake time falls past.
    if (world.shakeTime > 0.0f) {
        const float left = world.shakeTime - world.worldDt;
        if (static_cast<int>(left / 0.05f) < static_cast<int>(world.shakeTime / 0.05f)) {
            // The jolt shrinks with the time left and changes sign each time. Going from 0.21 to
            // 0.19 passes 0.20, so the target moves by 0.19 * 7 * 0.05 = 0.0665.
            target.y += left * 7.0f * static_cast<float>(camera.shakeSign) * 0.05f;
            camera.shakeSign = -camera.shakeSign;
        }
        world.shakeTime = left;
    }

    // The heading from the target back to the eye, with 0 along +z. The view therefore runs along
    // (-sin a, -cos a), which the wall ends below rely on.
    const float a = std::atan2(camera.eye.x - target.x, camera.eye.z - target.z);
    if (cameraLight >= 0 && static_cast<size_t>(cameraLight) < lights.size()) {
        // Only x and z follow the view; the light keeps its own slope in y.
        lights[static_cast<size_t>(cameraLight)].direction.x = target.x - camera.eye.x;
        lights[static_cast<size_t>(cameraLight)].direction.z = target.z - camera.eye.z;
    }

    // The camera walls follow the checkpoint's walls in the table.
    StageGeometry& g = world.geometry;
    // Rewritten in the same three slots each step while the checkpoint's wall count stands. The
    // limit keeps all three writes inside the table.
    const int first = std::min<int>(g.wallListCount[SectionCheckpoint], StageGeometry::kMaxWalls - 3);
    const float s = std::sin(a);
    const float c = std::cos(a);
    const float side = cameraNumber("viewPlanesTranslation", 1.1223f);
    const float angle = cameraNumber("viewPlanesAngle", 0.47124f);
    const Vec3& eye = camera.eye;
    // The two side walls start beside the eye and open outward. With a = 0 and the default angle
    // of 27 degrees, the first runs 100 units to about 45.4 further in x and -89.1 in z, and the
    // second mirrors it.
    const float ax = eye.x + c * side;
    const float az = eye.z - s * side;
    const float bx = eye.x - c * side;
    const float bz = eye.z + s * side;
    StageGeometry::makeWall(g.walls[first], ax, az, ax - 100.0f * std::sin(a - angle), az - 100.0f * std::cos(a - angle),
                            -50.0f, 50.0f, 1.0f);
    StageGeometry::makeWall(g.walls[first + 1], bx, bz, bx - 100.0f * std::sin(a + angle),
                            bz - 100.0f * std::cos(a + angle), -50.0f, 50.0f, 1.0f);
    // The third wall crosses the view 2 units in front of the eye and reaches 5 units to each
    // side.
    StageGeometry::makeWall(g.walls[first + 2], eye.x + 5.0f * c - 2.0f * s, eye.z - 5.0f * s - 2.0f * c,
                            eye.x - 5.0f * c - 2.0f * s, eye.z + 5.0f * s - 2.0f * c, -50.0f, 50.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        g.wallLists[SectionCamera][i] = first + i;
    }
    g.wallListCount[SectionCamera] = 3;
    // Only ever raised, since other walls may lie further along the table.
    g.wallCount = std::max(g.wallCount, first + 3);
    // The heading turned by about a quarter circle.
    world.viewHeading = a + 1.571f;
}

}  // namespace vexa::gameplay
