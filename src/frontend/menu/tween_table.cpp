/*
 * Animates a list of objects by changing their world matrices in place, a little per step. Offset
 * and angle record what has already been applied, so a step can add only the difference or undo
 * the old angle before applying the new one. The calls by index set targets and speeds, and step
 * then carries them out: the move first, then the turn, then the hiding of settled objects, then
 * the swing. Moves, turns and swings share one speed per axis, so the latest call that sets it
 * wins. Those calls ignore an index out of range, but operator[] does not check it.
 */
#include "frontend/menu/tween_table.h"

#include <cmath>

namespace vexa::frontend {
namespace {

constexpr float kTurn = 6.2831855f;  // one whole turn
const Vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

float& component(Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Elements 12 to 14 hold the position. Taking them out before a rotation keeps the object from
// circling the world's origin; putTranslation must follow.
Vec3 takeTranslation(Mat4& m) {
    const Vec3 t{m[12], m[13], m[14]};
    m[12] = m[13] = m[14] = 0.0f;
    return t;
}

void putTranslation(Mat4& m, const Vec3& t) {
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void rotateBy(Mat4& m, const Vec3& axis, float angle) { m = Mat4::rotation(axis, angle) * m; }

// The axis a move kind runs along, its sign and its target.
struct MoveRule {
    int axis;
    float sign;
    float target;
};

// The default stands for MoveMinusZ, as stepMove lets only kinds 1 to 6 through.
MoveRule moveRule(const TweenObject& o) {
    switch (o.moveKind) {
        case MoveUp: return {1, 1.0f, o.yUp};
        case MoveDown: return {1, -1.0f, o.yDown};
        case MovePlusX: return {0, 1.0f, o.xPlus};
        case MoveMinusX: return {0, -1.0f, o.xMinus};
        case MovePlusZ: return {2, 1.0f, o.zPlus};
        default: return {2, -1.0f, o.zMinus};
    }
}

// Turns one axis's angle towards its target; true when it moved without going past it.
bool stepAngle(TweenObject& o, int axis, float k) {
    // Overshoot is cut to the exact target, which settle's equality test relies on. From 0 to 1 at
    // speed 0.4 with k = 1, the angle goes 0.4, 0.8, 1, and the last step returns false. Speeds
    // must be positive, or the target is never reached.
    float& angle = component(o.angle, axis);
    const float target = component(o.targetAngle, axis);
    const float speed = component(o.speed, axis);
    if (angle == target) {
        return false;
    }
    bool passed = false;
    if (target > angle) {
        angle += speed * k;
        passed = angle > target;
    } else {
        angle -= speed * k;
        passed = angle < target;
    }
    if (passed) {
        angle = target;
    }
    return !passed;
}

}  // namespace

void turnInPlace(Mat4& m, const Vec3& axis, float angle) {
    const Vec3 t = takeTranslation(m);
    rotateBy(m, axis, angle);
    putTranslation(m, t);
}

// The index stays valid until clear, since nothing else removes objects. A new object is hidden
// until show or a call with showNow.
int TweenTable::add(int node, const Mat4& m, float yUp, float yDown, float xPlus, float xMinus, float zPlus,
                    float zMinus) {
    TweenObject o;
    o.node = node;
    o.matrix = m;
    objects_.push_back(o);
    setTargets(size() - 1, yUp, yDown, xPlus, xMinus, zPlus, zMinus);
    return size() - 1;
}

void TweenTable::show(int i) {
    if (valid(i)) objects_[size_t(i)].hidden = false;
}

// Targets are measured from where the object was added, not from where it is now: with yUp 1.8 and
// yDown 0, MoveUp lifts it by 1.8 and MoveDown brings it back. busy_ is set at once, so busy() is
// already true before the next step.
void TweenTable::move(int i, int kind, float sx, float sy, float sz, bool showNow, bool hideWhenSettled,
                      int hideOther) {
    if (!valid(i)) return;
    TweenObject& o = objects_[size_t(i)];
    o.moveKind = kind;
    o.speed = {o.scale * sx, o.scale * sy, o.scale * sz};
    o.hideWhenSettled = hideWhenSettled;
    o.hideOther = hideOther;
    if (showNow) o.hidden = false;
    busy_ = true;
}

void TweenTable::moveUniform(int i, int kind, float speed, bool showNow, bool hideWhenSettled, int hideOther) {
    move(i, kind, speed, speed, speed, showNow, hideWhenSettled, hideOther);
}

// Adds to the target and not to the current angle, so a second call during a turn is not lost: two
// quarter turns end half a turn on.
void TweenTable::turnBy(int i, float dx, float dy, float dz, float speed) {
    if (!valid(i)) return;
    TweenObject& o = objects_[size_t(i)];
    o.targetAngle = {o.targetAngle.x + dx, o.targetAngle.y + dy, o.targetAngle.z + dz};
    o.speed = {speed, speed, speed};
}

// An object that was already turned keeps its pose, which now counts as angle 0. The offset is
// left alone, so new move targets still count from the original place.
void TweenTable::setTargets(int i, float yUp, float yDown, float xPlus, float xMinus, float zPlus, float zMinus) {
    if (!valid(i)) return;
    TweenObject& o = objects_[size_t(i)];
    o.yUp = yUp;
    o.yDown = yDown;
    o.xPlus = xPlus;
    o.xMinus = xMinus;
    o.zPlus = zPlus;
    o.zMinus = zMinus;
    o.angle = {0, 0, 0};
    o.targetAngle = {0, 0, 0};
}

void TweenTable::turnTo(int i, float ax, float ay, float az, float sx, float sy, float sz, bool showNow,
                        bool hideWhenSettled, bool wrapFirst, bool applyNow) {
    if (!valid(i)) return;
    TweenObject& o = objects_[size_t(i)];
    if (wrapFirst) {
        for (int axis = 0; axis < 3; ++axis) {
            float& angle = component(o.angle, axis);
            // An angle of 2.5 turns becomes 0.5, so the object does not unwind whole turns on its
            // way. The matrix needs no change because whole turns look the same; trunc keeps the
            // sign of negative angles.
            if (std::fabs(angle) >= kTurn) {
                angle -= std::trunc(angle / kTurn) * kTurn;
            }
        }
    }
    o.targetAngle = {ax, ay, az};
    // Angle and target are then equal, so no turn is left for step to do.
    if (applyNow) applyAngles(o, ax, ay, az);
    o.speed = {sx, sy, sz};
    o.hideWhenSettled = hideWhenSettled;
    if (showNow) o.hidden = false;
}

void TweenTable::turnToUniform(int i, float ax, float ay, float az, float speed, bool showNow,
                               bool hideWhenSettled, bool wrapFirst, bool applyNow) {
    turnTo(i, ax, ay, az, speed, speed, speed, showNow, hideWhenSettled, wrapFirst, applyNow);
}

// The target becomes the amplitude, so for a plain swing stepTurn first turns the object to that
// side; stepSwing then sends it back and forth. A pendulum skips stepTurn and moves by its own
// velocity.
void TweenTable::swing(int i, float ampX, float ampY, float ampZ, float sx, float sy, float sz, bool pendulum) {
    if (!valid(i)) return;
    TweenObject& o = objects_[size_t(i)];
    o.amplitude = {ampX, ampY, ampZ};
    o.speed = {sx, sy, sz};
    o.phase = {0, 0, 0};
    o.pendulumVelocity = {0, 0, 0};
    o.pendulum = pendulum;
    o.targetAngle = o.amplitude;
    o.hideWhenSettled = false;
}

// For each axis the stored angle is undone and the new one applied, so `angle` must always
// describe the turn the matrix holds.
void TweenTable::applyAngles(TweenObject& o, float ax, float ay, float az) {
    const Vec3 t = takeTranslation(o.matrix);
    const float angles[3] = {ax, ay, az};
    for (int axis = 0; axis < 3; ++axis) {
        float& angle = component(o.angle, axis);
        rotateBy(o.matrix, kAxes[axis], -angle);
        angle = angles[axis];
        rotateBy(o.matrix, kAxes[axis], angle);
    }
    putTranslation(o.matrix, t);
}

void TweenTable::step(float k) {
    // Cleared here and set again by each object that is still moving or turning. A pendulum's
    // swing leaves it alone, so an endless swing does not keep the menu busy.
    busy_ = false;
    for (TweenObject& o : objects_) {
        // stepMove comes first in the condition so that a pendulum object can still be moved while
        // it swings.
        if (stepMove(o, k) && !o.pendulum) {
            stepTurn(o, k);
        }
        settle(o);
        if (o.pendulum) {
            stepPendulum(o, k);
        } else {
            stepSwing(o, k);
        }
    }
}

void TweenTable::clear() {
    objects_.clear();
    busy_ = false;
}

// False while a move is under way: the object's turn waits for it.
bool TweenTable::stepMove(TweenObject& o, float k) {
    // With no move to make, the turn may go ahead.
    if (o.moveKind < MoveUp || o.moveKind > MoveMinusZ) {
        return true;
    }
    const MoveRule rule = moveRule(o);
    float& offset = component(o.offset, rule.axis);
    const float before = offset;
    offset += rule.sign * component(o.speed, rule.axis) * k;
    const bool finished = rule.sign > 0 ? offset >= rule.target : offset <= rule.target;
    if (finished) {
        offset = rule.target;
        o.moveKind = MoveNone;
    }
    // Adds the clamped difference, not the full speed: from offset 1.7 towards 1.8 at speed 0.2,
    // the matrix moves by only 0.1. Index 12 + axis is that axis's position.
    o.matrix[12 + rule.axis] += offset - before;
    if (!finished) {
        busy_ = true;
    }
    return finished;
}

// An axis that is at its target, or reaches it in this step, lets the next axis start in the same
// step.
void TweenTable::stepTurn(TweenObject& o, float k) {
    const Vec3 t = takeTranslation(o.matrix);
    for (int axis = 0; axis < 3; ++axis) {
        rotateBy(o.matrix, kAxes[axis], -component(o.angle, axis));
        const bool underWay = stepAngle(o, axis, k);
        rotateBy(o.matrix, kAxes[axis], component(o.angle, axis));
        // An axis still turning holds the later axes, unless it swings.
        if (underWay && component(o.amplitude, axis) == 0.0f) {
            busy_ = true;
            break;
        }
    }
    putTranslation(o.matrix, t);
}

// Exact comparison works because moves and turns are clamped onto their targets. Both hide
// requests are cleared once carried out, so an object shown again later is not hidden by an old
// one.
void TweenTable::settle(TweenObject& o) {
    const bool settled = o.moveKind == MoveNone && o.angle.x == o.targetAngle.x && o.angle.y == o.targetAngle.y &&
                         o.angle.z == o.targetAngle.z;
    if (!settled) {
        return;
    }
    if (o.hideWhenSettled) {
        o.hidden = true;
        o.hideWhenSettled = false;
    }
    if (o.hideOther >= 0) {
        if (valid(o.hideOther)) objects_[size_t(o.hideOther)].hidden = true;
        o.hideOther = -1;
    }
}

void TweenTable::stepSwing(TweenObject& o, float k) {
    for (int axis = 0; axis < 3; ++axis) {
        float& amplitude = component(o.amplitude, axis);
        if (amplitude == 0.0f) continue;
        float& phase = component(o.phase, axis);
        const float speed = component(o.speed, axis) * k;
        // The phase paces the swing by running between the two extremes. With amplitude 0.1 and
        // 0.05 per step it arrives after two steps; the amplitude then flips to -0.1 and becomes
        // the new target angle, which stepTurn follows.
        const bool reached = amplitude > phase ? (phase += speed) >= amplitude : (phase -= speed) <= amplitude;
        if (reached) {
            phase = amplitude;
            amplitude = -amplitude;
            o.targetAngle = o.amplitude;
            o.hideWhenSettled = false;
        }
    }
}

void TweenTable::stepPendulum(TweenObject& o, float k) {
    for (int axis = 0; axis < 3; ++axis) {
        const float amplitude = component(o.amplitude, axis);
        if (amplitude == 0.0f) continue;
        const Vec3 t = takeTranslation(o.matrix);
        float& angle = component(o.angle, axis);
        float& velocity = component(o.pendulumVelocity, axis);
        rotateBy(o.matrix, kAxes[axis], -angle);
        // The pull grows with the sine of the angle and points back to the middle. Velocity is
        // updated before the angle, which keeps the swing from gaining energy step by step as the
        // opposite order would.
        velocity -= std::sin(angle) * 0.0004f * k;
        angle += velocity * k;
        // The amplitude only bounds the swing: at either limit the object stops and falls back
        // from there.
        const float limit = std::fabs(amplitude);
        if (angle > limit) {
            angle = limit;
            velocity = 0.0f;
        } else if (angle < -limit) {
            angle = -limit;
            velocity = 0.0f;
        }
        rotateBy(o.matrix, kAxes[axis], angle);
        putTranslation(o.matrix, t);
        // Only the first axis with an amplitude swings as a pendulum.
        return;
    }
}

}  // namespace vexa::frontend
