/*
 * Turns the sampled pose of one extern mesh into a moving blow. onLoad finds the mesh by name and
 * keeps its index; without it the script stays idle. While the mesh's frame is inside the swing
 * window, update asks ballAt for the ball's position and offers the same blow to every enemy and
 * then every hero in the world's lists.
 */
#include "gameplay/scripts/stage4b_script.h"

#include "core/base/log.h"
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

namespace {

constexpr Vec3 kPivot{0.145f, 4.091f, -17.038f};
constexpr float kChain = 2.7f;  // the ball hangs this far down the arm's y axis
constexpr float kFirstFrame = 3.0f;
constexpr float kLastFrame = 40.0f;

}  // namespace

Stage4bScript::~Stage4bScript() = default;

void Stage4bScript::onLoad(Stage& stage) {
    armMesh = -1;
    for (size_t i = 0; i < stage.externMeshes.size(); ++i) {
        if (stage.externMeshes[i].mesh == "bracciodem") {
            armMesh = int32_t(i);
            return;
        }
    }
    logWarn("stage4b: demolition arm missing");
}

Vec3 Stage4bScript::ballAt(const Stage& stage, float frame) const {
    const ExternMesh& arm = stage.externMeshes[size_t(armMesh)];
    Mat4 m;
    if (stage.motionSet && stage.motionPose) {
        m = arm.motion.sample(*stage.motionSet, *stage.motionPose, frame / 30.0f);
    }
    // Elements 4 to 6 are the pose's y axis; its translation is not used, since the pivot is
    // fixed. With the axis straight up, the ball hangs at y = 4.091 - 2.7 = 1.391.
    return {kPivot.x - kChain * m.m[4], kPivot.y - kChain * m.m[5], kPivot.z - kChain * m.m[6]};
}

void Stage4bScript::update(Stage& stage, float dt, int phase) {
    (void)dt;
    if (armMesh < 0 || phase == PhaseStart || size_t(armMesh) >= stage.externMeshes.size()) {
        return;
    }
    const float frame = stage.externMeshes[size_t(armMesh)].frame;
    // Both ends are excluded. Written as a negated range, the test also turns away a frame that is
    // not a number.
    if (!(frame > kFirstFrame && frame < kLastFrame)) {
        return;
    }
    const Vec3 ball = ballAt(stage, frame);
    Blow blow;
    blow.power = 12;
    blow.blowId = 110;
    blow.count = 1;
    blow.sources[0] = ball;
    blow.facing = 0.0f;
    blow.radius = 0.4f;
    int hits = 0;
    // The loops walk copies, so a hit that changes the world's lists cannot disturb them.
    const std::vector<Enemy*> enemies = stage.world.enemies;
    const std::vector<Hero*> heroes = stage.world.heroes;
    for (Enemy* e : enemies) {
        hits += e->hit(blow) != 0 ? 1 : 0;
    }
    for (Hero* h : heroes) {
        hits += h->hit(blow) != 0 ? 1 : 0;
    }
    if (hits > 0) {
        stage.world.debugEvent("demolition hits");
        logInfo("stage4b: the demolition ball hits {} (ball at {:.2f},{:.2f},{:.2f})", hits, ball.x, ball.y, ball.z);
    }
    if (!swingLogged) {
        swingLogged = true;
        logInfo("stage4b: ball swing, ball at ({:.2f},{:.2f},{:.2f})", ball.x, ball.y, ball.z);
    }
}

}  // namespace vexa::gameplay
