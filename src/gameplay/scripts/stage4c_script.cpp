/*
 * Moves one node of the scene model along its recorded motion and lets the game react to where it
 * is. onLoad resolves the nodes and the track; a bulldozerNode of -1 afterwards keeps the other
 * hooks from driving, drawing or sounding it. update advances the frame and rebuilds
 * bulldozerWorld, from which the wheels, the blow, the camera weight and the engine's volume and
 * pan are all derived. The frame also decides when checkpoint 4 may clear.
 */
#include "gameplay/scripts/stage4c_script.h"

#include "core/base/log.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/objects/node_submit.h"
#include "gameplay/stage/stage.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <vector>

namespace vexa::gameplay {

namespace {

constexpr float kLoopFrame = 360.0f;      // below checkpoint 4 the drive starts over past it
constexpr float kOpenFrame = 260.0f;      // checkpoint 4 opens once the motion is past it
// The square of about 12.8 units, which saves taking a root.
constexpr float kNearSq = 163.0f;         // squared x-z distance that counts as near the view
constexpr float kTurn = 6.2832f;
const Vec3 kFrontPivot{0.0f, 0.374f, 1.402f};
const Vec3 kRearPivot{0.0f, 0.374f, -0.967f};

}  // namespace

void Stage4cScript::onLoad(Stage& stage) {
    if (!stage.xSceneModel) {
        return;
    }
    const scene::Model& model = *stage.xSceneModel;
    bulldozerNode = model.findNode("bulldozer");
    wheelsNode = model.findNode("ruotebulld");
    wheels0Node = model.findNode("ruotebull0");
    if (!track.build(model, bulldozerNode)) {
        logWarn("stage4c: bulldozer motion missing");
        // The node was found but cannot be driven, so the index is cleared to make the other hooks
        // treat the bulldozer as absent.
        bulldozerNode = -1;
        return;
    }
    length = track.lastFrame();
    // The parent's matrix is taken once from the rest pose, and the track supplies only the node's
    // own motion relative to it.
    parentWorld = parentRestWorld(model, stage.xScenePose, bulldozerNode);
    bulldozerWorld = parentWorld * track.sample(0.0f);
    placeWheels();
    // The engine runs silent until play turns it up, on a menu backdrop too.
    if (Audio* audio = stage.context->audio) {
        const int sound = soundIdByName(*stage.context, "ha1stage4c.wav");
        // The voice stays -1 without the sound, and bossUpdate and onUnload both test for that.
        // bossUpdate raises the volume from -10000.
        voice = sound >= 0 ? audio->play(sound, -10000, 0, 0, true) : -1;
    }
    logInfo("stage4c: bulldozer rig ({} frames)", int(length));
}

void Stage4cScript::onUnload(Stage& stage) {
    if (voice >= 0 && stage.context->audio) {
        stage.context->audio->stopVoice(voice);
    }
    voice = -1;
}

void Stage4cScript::onCheckpointEnter(Stage& stage, int checkpoint) {
    (void)stage;
    // Entered at load, before onLoad, the node is not resolved yet: the drive runs from frame 0.
    if (checkpoint == 4 && bulldozerNode >= 0) {
        // With the frame at the end of a motion longer than 260, mayClearCheckpoint agrees at
        // once. The wait for frame 260 is felt when play starts at checkpoint 4 and the drive runs
        // from 0.
        frame = length;
        logInfo("stage4c: bulldozer snapped to frame {:.0f}", length);
    }
}

bool Stage4cScript::mayClearCheckpoint(Stage& stage, int checkpoint) {
    (void)stage;
    // Idle, or with a motion too short to pass the mark, the stage's own conditions decide.
    if (checkpoint != 4 || bulldozerNode < 0 || length <= kOpenFrame) {
        return true;
    }
    return frame > kOpenFrame;
}

void Stage4cScript::update(Stage& stage, float dt, int phase) {
    if (bulldozerNode < 0 || phase == 0) {
        return;
    }
    const float old = frame;
    frame += dt * speed;
    // The end of the track is tested before the loop mark, so a motion of 360 frames or less stops
    // on its last frame instead of starting over. From checkpoint 4 on, a longer one also runs to
    // its end and stays there.
    if (frame >= length) {
        frame = length;
    } else if (stage.checkpoint < 4 && frame > kLoopFrame) {
        frame = 0.0f;
    }
    bulldozerWorld = parentWorld * track.sample(old);
    // Measured from the matrix just rebuilt and used in the next step. At 25 frames a second the
    // first 70 frames pass in about 3 s; beyond them the drive slows to 10 while it is far from
    // the view.
    speed = nearViewCentre(stage) || frame < 70.0f ? 25.0f : 10.0f;
    if (stage.checkpoint < 4) {
        wheelAngle -= 0.1f * stage.world.k;
        // Keeps the angle within one turn so that it does not grow and lose precision. With k at 1
        // a turn takes about 63 steps.
        if (wheelAngle < -kTurn) {
            wheelAngle += kTurn;
        }
        runOver(stage);
    }
    // Must follow the update of bulldozerWorld, or the wheels would trail the body by a step.
    placeWheels();
    traceTimer += dt;
    if (traceTimer > 5.0f) {
        traceTimer = 0.0f;
        const Vec3 p = position();
        logInfo("stage4c: bulldozer frame {:.0f} at ({:.1f},{:.1f},{:.1f})", frame, p.x, p.y, p.z);
    }
}

// The same blow every step: a character is hurt again once its hit reaction is over.
void Stage4cScript::runOver(Stage& stage) {
    Blow blow;
    blow.power = 12;
    blow.blowId = 222;
    blow.count = 1;
    blow.sources[0] = position();
    // The blow's facing turns by half a circle at frame 140.
    blow.facing = frame < 140.0f ? 0.0f : 3.1416f;
    blow.radius = 5.76f;
    int taken = 0;
    const std::vector<Hero*> heroes = stage.world.heroes;
    for (Hero* hero : heroes) {
        taken += hero->hit(blow) != 0;
    }
    const std::vector<Enemy*> enemies = stage.world.enemies;
    for (Enemy* enemy : enemies) {
        taken += enemy->hit(blow) != 0;
    }
    if (taken > 0) {
        stage.world.debugEvent("bulldozer hits");
        logInfo("stage4c: the bulldozer runs over {} (frame {:.0f})", taken, frame);
    }
}

void Stage4cScript::bossUpdate(Stage& stage, float dt, int phase) {
    (void)dt, (void)phase;
    Audio* audio = stage.context->audio;
    if (voice < 0 || bulldozerNode < 0 || !audio) {
        return;
    }
    const Vec3 d = position() - stage.camera.focus;
    // The volume falls with the squared x-z distance from the camera's focus: -800 at 10 units,
    // and -10000, the starting level, at about 35.
    audio->setVoiceVolume(voice, int(-(d.x * d.x + d.z * d.z) * 8.0f));
    audio->setVoicePan(voice, stage.checkpoint == 5 ? 0 : int(-1000.0f * d.z));
}

void Stage4cScript::cameraInterest(Stage& stage, Vec3& sum, int& count, int& weight) {
    if (bulldozerNode < 0 || stage.checkpoint >= 4 || !nearViewCentre(stage)) {
        return;
    }
    const int w = stage.checkpoint == 0 ? 500 : 200;
    count += 1;
    // The point is scaled by the same w that is added to weight, so dividing the sum by the weight
    // gives a true weighted mean. At checkpoint 0 the bulldozer pulls two and a half times as hard
    // as at 1 to 3.
    sum = sum + position() * float(w);
    weight += w;
}

void Stage4cScript::render(Stage& stage, render::RenderWorld& world) {
    if (!stage.xSceneModel || bulldozerNode < 0) {
        return;
    }
    const scene::Model& model = *stage.xSceneModel;
    submitNodeMeshesDefault(world, model, bulldozerNode, bulldozerWorld, nullptr, false);
    if (wheelsNode >= 0) {
        submitNodeMeshesDefault(world, model, wheelsNode, wheelsWorld, nullptr, false);
    }
    if (wheels0Node >= 0) {
        submitNodeMeshesDefault(world, model, wheels0Node, wheels0World, nullptr, false);
    }
}

Vec3 Stage4cScript::position() const {
    // Elements 12 to 14 hold the matrix's translation.
    return {bulldozerWorld[12], bulldozerWorld[13], bulldozerWorld[14]};
}

bool Stage4cScript::nearViewCentre(const Stage& stage) const {
    const Vec3 d = position() - stage.camera.target;
    return d.x * d.x + d.z * d.z < kNearSq;
}

void Stage4cScript::placeWheels() {
    const Mat4 spin = Mat4::rotation({1.0f, 0.0f, 0.0f}, wheelAngle);
    // Read from the right: the wheels spin about their own axle, move out to the pivot and then
    // follow the body. With the spin placed before the translation they would circle the body's
    // origin.
    wheelsWorld = bulldozerWorld * Mat4::translation(kFrontPivot) * spin;
    wheels0World = bulldozerWorld * Mat4::translation(kRearPivot) * spin;
}

}  // namespace vexa::gameplay
