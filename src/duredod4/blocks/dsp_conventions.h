#pragma once

#include <cmath>

// Signal conventions every nd4 module relies on. Signals are 32-bit floats in volts; CV ports carry one value per
// block, audio ports carry blocks of at most 256 samples. Each module still states its own constants; these are the
// rules they share.
namespace nd4
{

/** A CV value at or above this level counts as high for gates and triggers. */
inline constexpr float kGateThreshold = 2.0f;

/** Height of the one-block pulse a module writes on a CV output to mark an event. */
inline constexpr float kTriggerPulse = 10.0f;

/** Range that envelope, LFO, voltage-source and LED outputs are confined to where a module says so. */
inline constexpr float kCvRangeLow = 0.0f;
inline constexpr float kCvRangeHigh = 10.0f;

/** Host full scale 1.0 is 25 V inside a patch. */
inline constexpr float kHostToPatchGain = 25.0f;
inline constexpr float kPatchToHostGain = 0.04f;

/** Audio-rate pitch: 1 V per octave, 0 V is middle C. */
inline constexpr float kMiddleCHz = 261.62558f;

/** Added at every step of a recursion that could otherwise decay into denormals. */
inline constexpr float kDenormalGuard = 1e-23f;

/** 2 pi as the 32-bit float the coefficient formulas use. */
inline constexpr float kTwoPi = 6.2831855f;

/** Where a gate input stands, judged from its previous and its current value. */
enum class GateEdge
{
    low,     ///< both below the threshold
    rising,  ///< previous below, current at or above
    high,    ///< both at or above
    falling, ///< previous at or above, current below
};

constexpr GateEdge ClassifyGate(float previous, float current) noexcept
{
    const bool wasHigh = previous >= kGateThreshold;
    const bool isHigh = current >= kGateThreshold;
    if (isHigh)
        return wasHigh ? GateEdge::high : GateEdge::rising;
    return wasHigh ? GateEdge::falling : GateEdge::low;
}

/** Frequency of a 1 V/octave pitch: 0 V is middle C. */
inline float PitchToHz(float volts) noexcept
{
    return kMiddleCHz * std::exp2(volts);
}

/** Low-frequency rate: 0 V is 1 Hz, one volt per octave. */
inline float LowRateToHz(float volts) noexcept
{
    return std::exp2(volts);
}

/** A time given in volts: 0 V is one second, one volt doubles it. */
inline float VoltsToSeconds(float volts) noexcept
{
    return std::exp2(volts);
}

} // namespace nd4
