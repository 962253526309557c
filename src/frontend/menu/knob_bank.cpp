/*
 * Keeps a bounded row of knobs, each with a base matrix and a turning knob matrix made from the
 * templates given to init(). add() places them, setAngle() turns one, and slideAll() sets a motion
 * that step() carries out until the knobs have gone past their limit and are removed.
 */
#include "frontend/menu/knob_bank.h"

#include <algorithm>

namespace vexa::frontend {
namespace {

void translate(Mat4& m, const Vec3& d) {
    m[12] += d.x;
    m[13] += d.y;
    m[14] += d.z;
}

Vec3 slideDirection(int kind) {
    switch (kind) {
        case SlideUp: return {0, 1, 0};
        case SlideDown: return {0, -1, 0};
        case SlidePlusX: return {1, 0, 0};
        case SlideMinusX: return {-1, 0, 0};
        default: return {0, 0, 0};
    }
}

}  // namespace

void KnobBank::init(const Mat4& base, const Mat4& knob, const Vec3& axis) {
    base_ = base;
    knob_ = knob;
    axis_ = axis;
    knobs_.clear();
    knobs_.reserve(kMaxKnobs);
}

int KnobBank::add(const Vec3& p, float angle) {
    if (size() >= kMaxKnobs) {
        return -1;
    }
    Knob k;
    k.base = base_;
    translate(k.base, p);
    // The turn comes before the move, so the knob spins about its own origin.
    k.knob = Mat4::rotation(axis_, angle) * knob_;
    translate(k.knob, p);
    k.position = p;
    k.angle = angle;
    knobs_.push_back(k);
    return size() - 1;
}

void KnobBank::setAngle(int i, float angle) {
    if (i < 0 || i >= size()) {
        return;
    }
    Knob& k = knobs_[size_t(i)];
    // Brings the knob back to the origin, undoes the old angle and applies the new one; k.position
    // must therefore match the matrix's placement.
    translate(k.knob, {-k.position.x, -k.position.y, -k.position.z});
    k.knob = Mat4::rotation(axis_, -k.angle) * k.knob;
    k.angle = angle;
    k.knob = Mat4::rotation(axis_, angle) * k.knob;
    translate(k.knob, k.position);
}

void KnobBank::slideAll(int kind, float limit, float speed) {
    for (Knob& k : knobs_) {
        k.slideKind = kind;
        k.slideLimit = limit;
        k.slideSpeed = speed;
    }
}

void KnobBank::step(float k) {
    for (Knob& knob : knobs_) {
        if (knob.slideKind < SlideUp || knob.slideKind > SlideMinusX) {
            continue;
        }
        const float d = knob.slideSpeed * k;
        knob.slid += d;
        const Vec3 dir = slideDirection(knob.slideKind);
        const Vec3 move{dir.x * d, dir.y * d, dir.z * d};
        knob.position = {knob.position.x + move.x, knob.position.y + move.y, knob.position.z + move.z};
        translate(knob.base, move);
        translate(knob.knob, move);
    }
    // A knob exactly at its limit stays. Removal shifts later knobs down, so indices returned by
    // add() may then name another knob.
    knobs_.erase(std::remove_if(knobs_.begin(), knobs_.end(),
                                [](const Knob& knob) { return knob.slideKind != SlideNone && knob.slid > knob.slideLimit; }),
                 knobs_.end());
}

}  // namespace vexa::frontend
