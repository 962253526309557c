// The menu set's animated objects: doors, the hanging title and the turning bars, each moved,
// turned, swung, shown and hidden by a step of the menu's update.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"

#include <cstddef>
#include <vector>

namespace vexa::frontend {

// The axes of a move: kinds 1 to 6 move along one of them until the offset reaches its target.
enum MoveKind : int {
    MoveNone = 0,
    MoveUp = 1,     // +y until yUp
    MoveDown = 2,   // -y until yDown
    MovePlusX = 3,  // +x until xPlus
    MoveMinusX = 4, // -x until xMinus
    MovePlusZ = 5,  // +z until zPlus
    MoveMinusZ = 6, // -z until zMinus
};

struct TweenObject {
    int node = -1;                    // node of its model; below 0 never drawn
    Mat4 matrix;                      // world matrix, changed in place by moves and turns
    int moveKind = MoveNone;
    int hideOther = -1;               // object hidden when this one settles
    Vec3 offset{0, 0, 0};             // moved so far from where it was added
    Vec3 angle{0, 0, 0};              // turned so far about x, y, z
    float yUp = 0.0f;                 // move targets of the kinds 1 to 6
    float yDown = 0.0f;
    float xPlus = 0.0f;
    float xMinus = 0.0f;
    float zPlus = 0.0f;
    float zMinus = 0.0f;
    Vec3 targetAngle{0, 0, 0};
    Vec3 speed{0, 0, 0};              // per step: move along and turn about each axis
    Vec3 pendulumVelocity{0, 0, 0};
    Vec3 amplitude{0, 0, 0};          // swing amplitude per axis; 0 = no swing
    Vec3 phase{0, 0, 0};
    bool hideWhenSettled = false;
    bool hidden = true;
    bool pendulum = false;            // the swing is a pendulum
    float scale = 1.0f;               // factor on the speeds of move and moveUniform
};

class TweenTable {
public:
    int add(int node, const Mat4& m, float yUp, float yDown, float xPlus, float xMinus, float zPlus, float zMinus);
    void show(int i);
    void move(int i, int kind, float sx, float sy, float sz, bool showNow, bool hideWhenSettled, int hideOther);
    void moveUniform(int i, int kind, float speed, bool showNow, bool hideWhenSettled, int hideOther);
    void turnBy(int i, float dx, float dy, float dz, float speed);
    // Sets the move targets; angles and target angles become 0 without touching the matrix.
    void setTargets(int i, float yUp, float yDown, float xPlus, float xMinus, float zPlus, float zMinus);
    // wrapFirst brings angles of a whole turn or more back by whole turns first; applyNow turns
    // the matrix to the targets at once.
    void turnTo(int i, float ax, float ay, float az, float sx, float sy, float sz, bool showNow,
                bool hideWhenSettled, bool wrapFirst, bool applyNow);
    void turnToUniform(int i, float ax, float ay, float az, float speed, bool showNow, bool hideWhenSettled,
                       bool wrapFirst, bool applyNow);
    void swing(int i, float ampX, float ampY, float ampZ, float sx, float sy, float sz, bool pendulum);
    // Turns the object's matrix about its own origin from its stored angles to these.
    static void applyAngles(TweenObject& object, float ax, float ay, float az);
    // One menu update with step factor k: moves, turns, settles and swings every object in order.
    void step(float k);
    void clear();

    bool busy() const { return busy_; }
    int size() const { return int(objects_.size()); }
    TweenObject& operator[](int i) { return objects_[size_t(i)]; }
    const TweenObject& operator[](int i) const { return objects_[size_t(i)]; }

private:
    bool valid(int i) const { return i >= 0 && i < size(); }
    bool stepMove(TweenObject& object, float k);
    void stepTurn(TweenObject& object, float k);
    void settle(TweenObject& object);
    static void stepSwing(TweenObject& object, float k);
    static void stepPendulum(TweenObject& object, float k);

    std::vector<TweenObject> objects_;
    bool busy_ = false;  // some object still moves or turns: the menu takes no input
};

// M := rotation(axis, angle) x M with the translation kept: a turn about the matrix's own origin.
void turnInPlace(Mat4& m, const Vec3& axis, float angle);

}  // namespace vexa::frontend
