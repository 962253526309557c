/*
 * Builds the playroom stage, starts it at checkpoint 0 and puts characters on it in a chosen pose,
 * ready for foot-lift frames.
 */
#include "playroom_fixture.h"

namespace vexa::test {

namespace {

HeadlessStage::Options playroomOptions(bool overlay) {
    HeadlessStage::Options options;
    options.stage = "playroom";
    options.services.overlay = overlay;
    return options;
}

}  // namespace

Playroom::Playroom(bool overlay) : stage(playroomOptions(overlay)), cache(stage.services.context) {
    stage->setupProps();
    stage->startCheckpoint(0);
}

std::unique_ptr<TestCharacter> Playroom::make(const std::string& name) {
    return std::make_unique<TestCharacter>(&stage->world, cache.load(name), nullptr);
}

void Playroom::standAt(gameplay::Character& c, const Vec3& at, const std::string& clip, float t) {
    c.position = at;
    const int ordinal = c.clipOrdinal(clip);
    c.playClip(ordinal, t);
    c.currentClip = ordinal;
    // The pose is applied first, because the model offset and the pelvis position below are taken
    // from the posed character.
    c.applyYaw(0.0f);
    c.modelOffset = c.position + c.rootOffset;
    c.pelvisPosition = c.bonePosition(c.pelvisBone);
}

void Playroom::lift(gameplay::Character& c, int n, bool standing, float ground, float dt) {
    for (int i = 0; i < n; ++i) {
        // The step and clock are set before each liftFeet call, so four frames of 0.0125 advance
        // the clock by 0.05.
        stage->world.worldDt = dt;
        stage->world.stageClock += dt;
        c.liftFeet(standing, ground, true);
    }
}

}  // namespace vexa::test
