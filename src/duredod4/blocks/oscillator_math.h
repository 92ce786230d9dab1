#pragma once

#include <cmath>

// Small helpers the oscillators share for keeping phases and shape controls in range.
namespace nd4
{

/** 2 pi as the double the oscillators' sines use (the 32-bit 2 pi widened). */
inline constexpr double kTwoPiDouble = 6.2831854820251465;

/** Pitch in octaves above middle C: the coarse knob and the pitch input add, and "Fine" moves 1/60 octave (20
    cents) a volt. */
inline float PitchOctaves(float coarse, float pitch, float fine) noexcept
{
    constexpr float kFineOctavesPerVolt = 0.016666668f;
    return fine * kFineOctavesPerVolt + (pitch + coarse);
}

/** Brings a phase into 0 <= x < 1 as repeated subtraction or addition of 1 would, in one step. A value that
    lands on 1 by rounding becomes 0, and a non-finite phase restarts at 0 instead of poisoning every later
    sample. */
template <typename Real>
inline Real WrapPhase(Real x) noexcept
{
    if (x >= Real(0) && x < Real(1))
    {
        return x;
    }
    x -= std::floor(x);
    return x < Real(1) ? x : Real(0); // also catches NaN
}

/** Maps any value into 0..1 by reflection at 0 and 1 (a triangle of period 2 in |x|). Large values are first
    reduced by whole periods, which is exact, so the reflection never loops for long; a non-finite value gives 0. */
inline double FoldUnit(double x) noexcept
{
    if (x >= 0.0 && x <= 1.0)
    {
        return x;
    }
    if (!std::isfinite(x))
    {
        return 0.0;
    }
    if (x > 1.0)
    {
        x = 2.0 - x;
    }
    x = std::fabs(x);
    if (x > 2.0)
    {
        x = std::fmod(x, 2.0);
    }
    while (x > 1.0)
    {
        x = std::fabs(2.0 - x);
    }
    return x;
}

} // namespace nd4
