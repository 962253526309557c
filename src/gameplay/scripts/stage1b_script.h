// Stage1bScript: stage 1b's helicopter, flown along the ".x" scene's motion of its node or, with
// an asset overlay, along a recorded flight, with rotor pivots and a landing correction read
// from the overlay's rig file.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"
#include "gameplay/scripts/node_track.h"
#include "gameplay/scripts/stage_script.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vexa {
struct Settings;
}

namespace vexa::gameplay {

class Enemy;

// One frame of a recorded flight (30 a second): the world position and rotation.
struct FlightFrame {
    Vec3 position;
    Quat rotation;
};

class Stage1bScript : public StageScript {
public:
    ~Stage1bScript() override = default;
    void onLoad(Stage& stage) override;
    void onUnload(Stage& stage) override;
    // One step: the frame, the helicopter's matrix, the boss it carries, the blades once landed,
    // the sound, the trace and the rotors.
    void update(Stage& stage, float dt, int phase) override;
    // The helicopter and its rotors, and the rotor wash below the hub.
    void render(Stage& stage, render::RenderWorld& world) override;
    // Both rotors on the helicopter at their pivots, turned by the angle.
    void placeRotors(float angle);

    // The rig file: both rotor pivots, then the landing correction (VEXA_LAND_FORWARD over the
    // file's). A missing file is silent; a bad one logs its warning.
    void readRig(const std::filesystem::path& path);
    // A recorded flight replaces the track; a missing file is silent, a bad one logs its warning
    // and the track stays.
    void loadFlight(const std::filesystem::path& path);
    // The helicopter's world matrix at a frame of the flight (clamped to it).
    Mat4 flightMatrix(float frame) const;
    // The main rotor's hub, the reference point of landings, under the matrix.
    Vec3 hubPoint(const Mat4& m) const;

    int32_t heliNode = -1;                 // "elicottero"; -1 keeps the script idle
    int32_t mainRotorNode = -1;            // "elicotter0"
    int32_t tailRotorNode = -1;            // "elicotter1"
    Vec3 defaultPivots[2] = {{0.019f, 0.439f, -0.074f}, {-0.091f, -0.077f, 4.982f}};  // main, tail
    Vec3 filePivots[2] = {};               // the rig file's "fans"
    bool hasFilePivots = false;
    float landForward = 0.0f;              // metres along the nose; 0 once a flight is loaded
    std::vector<FlightFrame> flight;
    float landFrame = 1050.0f;             // the descent begins
    float loopFrame = 1100.0f;             // the waiting helicopter starts over past it
    Vec3 landOffset;                       // flight end minus track end, at the hub
    float forwardBlend = 0.0f;
    Vec3 forwardShift;
    float washBlend = 0.0f;
    bool fromApplied = false;
    const Settings* settings = nullptr;
    NodeTrack track;
    float length = 0.0f;                   // the last frame flown
    float frame = 0.0f;
    bool landed = false;
    bool spared = false;
    float rotorAngle = 0.0f;               // radians
    int32_t bossMode = -1;
    float traceTimer = 0.0f;               // seconds
    Mat4 parentWorld;
    Mat4 heliWorld;
    Mat4 mainRotorWorld;
    Mat4 tailRotorWorld;
    int32_t voice = -1;
    int32_t volume = 0;                    // the sound's volume and pan of the last step
    int32_t pan = 0;

private:
    // VEXA_CHOPPER_FROM, VEXA_CHOPPER_FRAME and VEXA_ROGER_JUMPS.
    struct Switches {
        std::optional<float> from;
        std::optional<float> frame;
        bool rogerJumps = false;
    };
    static Switches readSwitches();
    void startSound(Stage& stage);
    void advance(Stage& stage, const Switches& switches, float frames);
    void stepCorrection(bool approaching, float dt);
    void carryBoss(Stage& stage, bool rogerJumps);
    void strikeWithBlades(Stage& stage, const Enemy& boss);
    void followHeroes(Stage& stage);
    void trace(Stage& stage, float dt);
};

}  // namespace vexa::gameplay
