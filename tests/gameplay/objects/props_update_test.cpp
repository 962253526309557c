// The props' steps: hit, idle and break ranges, the fade after a break, and the wrecks' fall with
// its crush, dust, collision and smoke.
#include "objects_fixture.h"

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// A hero that counts the blows it takes, ignoring a repeat of the last id.
class CountingHero : public Hero {
public:
    using Hero::Hero;
    int hit(const Blow& blow) override {
        if (blow.blowId == lastId) {
            return 0;
        }
        lastId = blow.blowId;
        blows.push_back(blow);
        return 1;
    }
    int lastId = -1;
    std::vector<Blow> blows;
};

void stepProps(Stage& s, int steps, float dt = 1.0f / 30.0f) {
    s.world.worldDt = dt;
    for (int i = 0; i < steps; ++i) {
        s.updateProps();
    }
}

TEST(PropsUpdate, AHitReturnsToStillOrToTheIdleLoop) {
    json d = packStage();
    d["props"][1]["nAnims"] = 3;  // the barrel asks for an idle loop it has no range for
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    Stage& s = *run;
    s.props[1].anim = PropHitRange;
    s.props[5].anim = PropHitRange;  // the lamp has its third range
    s.props[5].frame = 0.0f;
    stepProps(s, 9);
    EXPECT_EQ(s.props[1].anim, PropStill);
    EXPECT_EQ(s.props[5].anim, PropIdleLoop);
    EXPECT_EQ(s.props[5].frame, 40.0f);
    stepProps(s, 31);  // 40 .. 71: past the loop's end it starts again
    EXPECT_EQ(s.props[5].anim, PropIdleLoop);
    EXPECT_EQ(s.props[5].frame, 40.0f);
}

TEST(PropsUpdate, ABrokenPropFadesOverItsLastTenFramesOrAfterItsRange) {
    for (const float fadeSeconds : {0.0f, 2.0f}) {
        LogCapture log;
        HeadlessStage run;
        run.services.context.gameplayChanges.propFadeSeconds = fadeSeconds;
        setUpScene(run);
        Stage& s = *run;
        Prop& crate = s.props[0];  // break range 10 .. 40
        crate.anim = PropBreakRange;
        crate.frame = 10.0f;
        crate.broken = true;
        std::vector<float> alphas;
        for (int i = 0; i < 31; ++i) {
            stepProps(s, 1);
            alphas.push_back(crate.alpha);
        }
        if (fadeSeconds == 0.0f) {
            EXPECT_EQ(alphas[19], 1.0f);             // from frame 29
            EXPECT_NEAR(alphas[25], 0.5f, 1e-4f);    // frame 35
            EXPECT_NEAR(alphas[30], 0.0f, 1e-4f);    // frame 40
            EXPECT_TRUE(crate.gone);
        } else {
            EXPECT_EQ(alphas[29], 1.0f);
            EXPECT_FALSE(crate.gone);
            EXPECT_EQ(crate.frame, 40.0f);           // holds its last frame
            EXPECT_FLOAT_EQ(crate.fadeLeft, 2.0f);
            stepProps(s, 30);                        // a second
            EXPECT_NEAR(crate.alpha, 0.5f, 1e-3f);
            stepProps(s, 31);
            EXPECT_TRUE(crate.gone);
        }
        EXPECT_EQ(crate.anim, PropStill);
        EXPECT_EQ(log.count("prop 0 removed"), 1u);
    }
}

TEST(PropsUpdate, ARemovedPropStopsItsAmbientLoop) {
    json d = packStage();
    d["sounds"]["ambient"][0]["stopWhenPropDestroyed"] = 0;
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    run->loopingVoices = {41};
    run->props[0].anim = PropBreakRange;
    run->props[0].frame = 39.5f;
    stepProps(*run, 1);
    int stops = 0;
    for (const Audio::Call& call : run.services.audio.calls()) {
        stops += call.what == "stopVoice";
    }
    EXPECT_EQ(stops, 1);
}

// The car's checkpoint with the wreck falling in it, heroes standing under it.
struct Wreck {
    explicit Wreck(float fallFrames) : run(options(fallFrames)) {
        setUpScene(run);
        Stage& s = *run;
        s.checkpoint = 1;
        s.checkpoints[1].props.push_back(7);
        Prop& wreck = s.props[7];
        wreck.gone = wreck.hidden = false;
        wreck.anim = PropBreakRange;
        wreck.frame = 0.0f;
        for (const Vec3& at : {Vec3{30, 0, 3}, Vec3{32.1f, 0, 3}}) {  // under it, and just past its side
            heroes.push_back(std::make_unique<CountingHero>(&s.world, nullptr, nullptr, 1, at, 0.0f));
            s.world.heroes.push_back(heroes.back().get());
        }
    }
    static HeadlessStage::Options options(float fallFrames) {
        json d = packStage();
        d["props"][7]["anims"][1] = {0, fallFrames};
        return stageOptions(d);
    }
    int dustEmitted() const {
        int n = 0;
        for (const auto& e : run.stage->sparkEmitters) {
            n += fx::ParticleEmitter::count(e.get());
        }
        return n;
    }

    HeadlessStage run;
    std::vector<std::unique_ptr<CountingHero>> heroes;
};

TEST(PropsUpdate, AWreckShorterThanTheCrushWindowCrushesAtOnceWithoutDust) {
    Wreck w(6.0f);
    const int boxes = w.run->world.geometry.boxCount;
    stepProps(*w.run, 1);
    ASSERT_EQ(w.heroes[0]->blows.size(), 1u);
    const Blow& crush = w.heroes[0]->blows[0];
    EXPECT_EQ(crush.power, 10);
    EXPECT_EQ(crush.blowId, 100);
    EXPECT_EQ(crush.count, 1);
    EXPECT_FLOAT_EQ(crush.radius, 0.1f);
    EXPECT_TRUE(w.heroes[1]->blows.empty());  // outside the box
    EXPECT_EQ(w.dustEmitted(), 0);
    stepProps(*w.run, 10);
    EXPECT_EQ(w.heroes[0]->blows.size(), 1u);  // the same id again is ignored
    EXPECT_EQ(w.run->world.geometry.boxCount, boxes + 1);
    EXPECT_EQ(w.run->props[7].anim, PropStill);
    EXPECT_TRUE(w.run->smokes.empty());  // no smoke slots
}

TEST(PropsUpdate, ALongerFallRaisesDustWhenItEntersTheCrushWindow) {
    Wreck w(20.0f);
    stepProps(*w.run, 12);  // frame 12: the window (past 12) not yet entered
    EXPECT_TRUE(w.heroes[0]->blows.empty());
    EXPECT_EQ(w.dustEmitted(), 0);
    stepProps(*w.run, 1);
    EXPECT_EQ(w.heroes[0]->blows.size(), 1u);
    EXPECT_EQ(w.dustEmitted(), 40);
    EXPECT_EQ(w.run->nextSparkEmitter, 1);
    stepProps(*w.run, 3);
    EXPECT_EQ(w.dustEmitted(), 40);  // one puff
}

TEST(PropsUpdate, AWreckAtRestSmokesFromItsSlot) {
    struct Case {
        int smokeSlotBase;
        size_t smokes;
        float x;  // of the smoke's place
    };
    // Wreck 7 is the first of the list: its slot is the base. A base that gives a slot outside
    // the list (negative too) gives no smoke.
    for (const Case& c : std::vector<Case>{{2, 1, 2.0f}, {0, 1, 0.0f}, {3, 0, 0.0f}, {-1, 0, 0.0f}}) {
        json d = Wreck::options(4.0f).description;
        d["wrecks"]["smokeSlotBase"] = c.smokeSlotBase;
        HeadlessStage run(stageOptions(d));
        setUpScene(run);
        run->smokeSlots = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        run->checkpoint = 1;
        run->checkpoints[1].props.push_back(7);
        run->props[7].anim = PropBreakRange;
        stepProps(*run, 5);
        ASSERT_EQ(run->smokes.size(), c.smokes) << c.smokeSlotBase;
        if (c.smokes == 1) {
            EXPECT_EQ(run->smokePositions[0].x, c.x);
            EXPECT_EQ(run->smokeSlots[0].x, c.x);  // taken slots move to the front
            EXPECT_EQ(run->smokeTimes[0], 0.0f);
        }
    }
}

}  // namespace
}  // namespace vexa::test
