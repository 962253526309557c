/*
 * Pure arithmetic with no shared state; out-of-range input is clamped or given a fallback value,
 * not reported as an error.
 */
#include "io/audio/audio_units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa {

float volumeToGain(int volumeMb) {
    if (volumeMb <= -10000) {
        return 0.0f;
    }
    return float(std::pow(10.0, std::min(volumeMb, 0) / 2000.0));
}

float panToBalance(int panMb) {
    const long long magnitude = std::llabs(static_cast<long long>(panMb));
    // A pan of -600 keeps 10^-0.3, about 0.5, of the right channel: the balance is about -0.5, and
    // the mixer scales right by 1 + b.
    const double kept = magnitude < 10000 ? std::pow(10.0, -double(magnitude) / 2000.0) : 0.0;
    return float(panMb < 0 ? -(1.0 - kept) : 1.0 - kept);
}

float frequencyToPitch(int frequencyHz, uint32_t fileRate) {
    if (frequencyHz < 1 || fileRate == 0) {
        return 1.0f;
    }
    return float(double(frequencyHz) / double(fileRate));
}

int musicLevelToVolume(int level) {
    return std::clamp(level, 0, 10) * 250 - 2500;
}

}  // namespace vexa
