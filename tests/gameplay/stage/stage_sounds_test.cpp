/*
 * Checks a stage's sounds through the calls that a headless audio service records: the looping
 * voices stopped when a Stage goes away, one sound played from the table, and the ids looked up by
 * the load. The first two tests build a bare Stage on HeadlessServices, so that they decide when
 * it is destroyed while the recorder lives on. The others go through HeadlessStage, which can also
 * load the stage or run with no audio.
 */
#include "support/stage/headless_stage.h"

#include "gameplay/characters/character_assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {
namespace {

using gameplay::Stage;

TEST(StageSounds, AStageDestroyedWithoutALoadStopsNoVoice) {
    HeadlessServices services;
    auto stage = std::make_unique<Stage>(services.context, "stage1");
    stage.reset();
    EXPECT_TRUE(services.audio.calls().empty());
}

TEST(StageSounds, TheLoopingVoicesStopInListOrder) {
    HeadlessServices services;
    GameContext& context = services.context;
    auto stage = std::make_unique<Stage>(context, "stage1");
    // As the loader leaves them: each new loop at the front of the list.
    for (const char* file : {"hwind1.wav", "hwind2.wav", "hfall1.wav"}) {
        const int voice = services.audio.play(gameplay::soundIdByName(context, file), -1000, 0, 0, true);
        ASSERT_GE(voice, 0) << file;
        stage->loopingVoices.insert(stage->loopingVoices.begin(), voice);
    }
    // A copy, because reset destroys the stage and its list before the stops are compared.
    const std::vector<int> voices = stage->loopingVoices;
    // The count so far includes the three plays, so played + 3 below means that destruction adds
    // the three stops and no other call.
    const int played = static_cast<int>(services.audio.calls().size());
    stage.reset();
    const std::vector<Audio::Call> stops = callsOf(services.audio, "stopVoice");
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(static_cast<int>(services.audio.calls().size()), played + 3);
    // Inserting at the front turns the order round: started hwind1, hwind2, hfall1, the list and
    // therefore the stops run hfall1, hwind2, hwind1.
    EXPECT_EQ(stops[0].voice, voices[0]);
    EXPECT_EQ(stops[0].sound, "hfall1.wav");
    EXPECT_EQ(stops[1].sound, "hwind2.wav");
    EXPECT_EQ(stops[2].sound, "hwind1.wav");
}

TEST(StageSounds, PlaySoundPlaysTheTableEntryOnce) {
    HeadlessStage run;
    const int voice = run->world.playSound(gameplay::SoundPropHit1);
    EXPECT_GE(voice, 0);
    const std::vector<Audio::Call> plays = callsOf(run.services.audio, "play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].sound, "hoblow1.wav");
    EXPECT_EQ(plays[0].value, 0);
    EXPECT_EQ(plays[0].pan, 0);
    EXPECT_EQ(plays[0].frequency, 0);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[0].voice, voice);
}

// The load looks every sound up, the table's and the score's, and the pack holds them all.
TEST(StageSounds, EverySoundOfTheTableIsInThePack) {
    HeadlessStage::Options options;
    options.load = true;
    HeadlessStage run(options);
    ASSERT_TRUE(run.loaded);
    for (int i = 0; i < gameplay::kStageSoundCount; ++i) {
        // 0 is a valid id; a sound that was not found has -1.
        EXPECT_GE(run->world.sounds[i], 0) << gameplay::kStageSoundFiles[i];
    }
    // The score's sounds, looked up beside the table.
    const gameplay::StageWorld& w = run->world;
    EXPECT_EQ(w.pointsSound, gameplay::soundIdByName(run.services.context, "hpoints1.wav"));
    EXPECT_EQ(w.lifeUpSound, gameplay::soundIdByName(run.services.context, "hlifeup.wav"));
    EXPECT_EQ(w.oneLifeSound, gameplay::soundIdByName(run.services.context, "honelife.wav"));
    for (const int id : {w.pointsSound, w.lifeUpSound, w.oneLifeSound}) EXPECT_GE(id, 0);
    // The lookups above compare a name with itself, so they would also pass if different names
    // shared an id.
    EXPECT_NE(w.pointsSound, w.lifeUpSound);
    EXPECT_NE(w.lifeUpSound, w.oneLifeSound);
}

TEST(StageSounds, WithoutAudioEverySoundIsNone) {
    HeadlessStage::Options options;
    options.services.audio = false;
    HeadlessStage run(options);
    EXPECT_EQ(run->world.sounds[gameplay::SoundPropHit1], -1);
    EXPECT_EQ(run->world.playSound(gameplay::SoundPropHit1), -1);
}

}  // namespace
}  // namespace vexa::test
