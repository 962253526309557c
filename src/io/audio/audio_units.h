// The sound service's units: volumes and pans in hundredths of a decibel (mB), frequencies in Hz
// and the settings' music level, turned into the mixer's linear gains, balances and pitches.
#pragma once

#include <cstdint>

namespace vexa {

// 0 at -10000 mB or below, else 10^(min(mB, 0) / 2000): no amplification above 0 mB.
float volumeToGain(int volumeMb);

// The balance of a pan: |pan| is the attenuation of the opposite channel, 10000 or more silences
// it; negative pans lean left (b < 0), the others right.
float panToBalance(int panMb);

// frequency / the file's rate; 1 (the file's own speed) for a frequency below 1 or a rate of 0.
float frequencyToPitch(int frequencyHz, uint32_t fileRate);

// A music level 0 .. 10 (clamped) as a volume: 0 gives -2500 mB, 10 gives 0 mB.
int musicLevelToVolume(int level);

}  // namespace vexa
