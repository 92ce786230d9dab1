#pragma once

#include <cmath>

#include "duredod4/ports/audio_ports.h"

// Reads shared by the modules whose audio inputs also take a CV cable: whether anything feeds an input, its first
// value, and the limit each summed contribution keeps to.

namespace nd4
{

/** Something feeds the input: a producer's buffer, a direct pointer or a CV value. */
inline bool IsFed(const InputBuffer& input) noexcept
{
    const InputBuffer& r = input.Resolved();
    return r.overridePtr != nullptr || r.source != r.defaultSource;
}

/** The value at frame 0: the fed CV value, or sample 0 (0 while unconnected). */
inline float FirstValue(const InputBuffer& input) noexcept
{
    return input.Samples()[0];
}

/** Largest magnitude a single gained signal may add to a sum. */
inline constexpr float kContributionLimit = 100.0f;

/** x limited to -100..100, the upper limit applied first. */
constexpr float LimitContribution(float x) noexcept
{
    x = x < kContributionLimit ? x : kContributionLimit;
    return x > -kContributionLimit ? x : -kContributionLimit;
}

/** A mixer's master level gain, 2 to the power of the level. The power is kept below 64, where the gain (with sums
    of limited contributions) can no longer overflow to infinity; no level a knob or an ordinary CV sets gets near. */
inline float LevelGain(float level) noexcept
{
    constexpr float kHighestPower = 64.0f;
    return std::exp2(level < kHighestPower ? level : kHighestPower);
}

} // namespace nd4
