// The options panel's knobs: a base and a turning knob per setting, placed, turned and slid out
// of the picture by the option pages.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"

#include <cstddef>
#include <vector>

namespace vexa::frontend {

enum KnobSlide : int {
    SlideNone = 0,
    SlideUp = 1,      // +y
    SlideDown = 2,    // -y
    SlidePlusX = 3,   // +x
    SlideMinusX = 4,  // -x
};

struct Knob {
    Mat4 base;               // the base's world matrix
    Mat4 knob;               // the knob's world matrix, turned by angle
    Vec3 position{0, 0, 0};  // where the knob was placed, moved by its slide
    int slideKind = SlideNone;
    float slideLimit = 0.0f;  // the knob leaves the bank once it has slid past this
    float slid = 0.0f;
    float slideSpeed = 0.0f;
    float angle = 0.0f;
};

class KnobBank {
public:
    static constexpr int kMaxKnobs = 20;

    // Keeps the rest matrices of "basebotton" and "bottone01" and the turn axis; drops every knob.
    void init(const Mat4& base, const Mat4& knob, const Vec3& axis);
    // A knob at p turned by angle; -1 when the bank is full.
    int add(const Vec3& p, float angle);
    // Turns knob i about its own position to angle.
    void setAngle(int i, float angle);
    void slideAll(int kind, float limit, float speed);
    // One menu update: slides every sliding knob, dropping those past their limit.
    void step(float k);

    int size() const { return int(knobs_.size()); }
    const Knob& operator[](int i) const { return knobs_[size_t(i)]; }

private:
    Mat4 base_;
    Mat4 knob_;
    Vec3 axis_{0, 0, 1};
    std::vector<Knob> knobs_;
};

}  // namespace vexa::frontend
