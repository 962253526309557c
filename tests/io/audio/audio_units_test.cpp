/*
 * Checks the conversions from the game's integer volume, pan, frequency and music level to what
 * the mixer uses, above all at the ends of their ranges, where values are clamped or replaced by a
 * neutral one.
 */
#include "io/audio/audio_units.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace vexa {
namespace {

TEST(AudioUnits, VolumeToGain) {
    struct Case {
        int volume;
        double gain;
    };
    // Each 2000 below zero divides the gain by ten, so -6000 gives 0.001; from -10000 down the
    // gain is exactly 0.
    const Case cases[] = {{0, 1.0},        {500, 1.0},     {-2000, 0.1},  {-6000, 0.001},
                          {-9999, 1.00115e-5}, {-10000, 0.0}, {-20000, 0.0}, {INT_MIN, 0.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(volumeToGain(c.volume), c.gain, c.gain * 1e-4 + 1e-12) << c.volume;
    }
    EXPECT_GT(volumeToGain(-9999), 0.0f);
    EXPECT_EQ(volumeToGain(-10000), 0.0f);
}

TEST(AudioUnits, PanToBalance) {
    struct Case {
        int pan;
        double balance;
    };
    // The louder side keeps its level and the other loses it on the volume scale: -2000 leaves
    // 0.1, so the balance is -(1 - 0.1) = -0.9.
    const Case cases[] = {{0, 0.0},     {-2000, -0.9},  {2000, 0.9},    {10000, 1.0},
                          {-10000, -1.0}, {INT_MIN, -1.0}, {INT_MAX, 1.0}, {-4000, -0.99}};
    for (const Case& c : cases) {
        EXPECT_NEAR(panToBalance(c.pan), c.balance, 1e-6) << c.pan;
    }
}

TEST(AudioUnits, FrequencyToPitch) {
    EXPECT_FLOAT_EQ(frequencyToPitch(22050, 44100), 0.5f);
    EXPECT_FLOAT_EQ(frequencyToPitch(88200, 44100), 2.0f);
    // A frequency or a rate that is not positive gives the neutral pitch 1.
    EXPECT_FLOAT_EQ(frequencyToPitch(0, 44100), 1.0f);
    EXPECT_FLOAT_EQ(frequencyToPitch(-5, 44100), 1.0f);
    EXPECT_FLOAT_EQ(frequencyToPitch(22050, 0), 1.0f);
}

TEST(AudioUnits, MusicLevels) {
    // Levels are clamped to 0..10 and each step below 10 costs 250: level 5 gives -1250.
    const int levels[][2] = {{0, -2500}, {5, -1250}, {10, 0}, {12, 0}, {-3, -2500}};
    for (const auto& level : levels) {
        EXPECT_EQ(musicLevelToVolume(level[0]), level[1]) << level[0];
    }
}

}  // namespace
}  // namespace vexa
