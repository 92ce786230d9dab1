#pragma once

#include <cmath>

#include "duredod4/blocks/oscillator_math.h"
#include "duredod4/blocks/poly_blep_line.h"

// The five waveforms of the classic oscillator, one sample each, as operations on a PolyBlepLine. Each takes the
// phase P at the start of the sample and the sample's increment dp; `sync` says whether a hard sync restarts the
// phase in this sample and t (0 < t <= 1) where. Each returns the emitted (two samples late) value in -1..1.
// Inline: the block body runs five of them per sample.
namespace nd4::classic_lines
{

inline constexpr float kOneThird = 0.33333334f;

/** +1 at phase 0, -1 at phase 0.5. */
template <typename Real>
inline Real Triangle(Real x) noexcept
{
    return x < Real(0.5) ? Real(1) - Real(4) * x : Real(4) * x - Real(3);
}

/** Pulse low while the phase is below `level` (latched at each wrap; used as given at a sync). */
inline float Rect(PolyBlepLine& line, double p, double dp, bool sync, double t, float level) noexcept
{
    if (line.latchedLevel < 0.0)
    {
        line.latchedLevel = level;
    }
    const double next = p + dp;
    const bool wrapped = next > 1.0;
    const double tw = wrapped ? (1.0 - p) / dp : 0.0;
    if (wrapped)
    {
        line.latchedLevel = level;
    }
    const float threshold = sync ? level : static_cast<float>(line.latchedLevel);
    const bool crossed = threshold > p && next > threshold;
    const double tc = crossed ? (threshold - p) / dp : 0.0;

    float naive = -1.0f;
    if (sync)
    {
        if (threshold > p)
        {
            // Low at the start: a rise before the sync point is followed by the sync's fall.
            if (crossed && tc < t)
            {
                line.Step(tc, 1.0);
                line.Step(t, -1.0);
            }
        }
        else if (wrapped)
        {
            line.Step(tw, -1.0);
        }
        else
        {
            line.Step(t, -1.0);
        }
    }
    else
    {
        const float x = WrapPhase(static_cast<float>(next));
        if (wrapped)
        {
            line.Step(tw, -1.0);
        }
        if (crossed)
        {
            line.Step(tc, 1.0);
        }
        naive = x < threshold ? -1.0f : 1.0f;
    }
    return line.Emit(naive);
}

/** Rising sawtooth from -1 to +1. */
inline float Saw(PolyBlepLine& line, double p, double dp, bool sync, double t) noexcept
{
    const double next = p + dp;
    const bool wrapped = next > 1.0;
    const double tw = wrapped ? (1.0 - p) / dp : 0.0;

    float naive;
    if (sync)
    {
        if (wrapped && tw < t)
        {
            line.Step(tw, -1.0);
        }
        const double ps = WrapPhase(p + t * dp);
        const float v = static_cast<float>(2.0 * ps - 1.0);
        if (v != -1.0f)
        {
            line.Step(t, v * -0.5f - 0.5f); // the jump from v down to -1
        }
        naive = static_cast<float>(2.0 * ((1.0 - t) * dp) - 1.0);
    }
    else
    {
        const float x = WrapPhase(static_cast<float>(next));
        if (wrapped)
        {
            line.Step(tw, -1.0);
        }
        naive = 2.0f * x - 1.0f;
    }
    return line.Emit(naive);
}

/** Triangle, +1 at phase 0 and -1 at phase 0.5. */
inline float Tri(PolyBlepLine& line, double p, double dp, bool sync, double t) noexcept
{
    const double next = p + dp;
    const bool wrapped = next > 1.0;
    const double tw = wrapped ? (1.0 - p) / dp : 0.0;
    const bool peakCrossed = !wrapped && p < 0.5 && next > 0.5;
    const double tc = peakCrossed ? (0.5 - p) / dp : 0.0;

    const float slopeDown = static_cast<float>(-4.0 * dp) * kOneThird;
    const float slopeUp = static_cast<float>(4.0 * dp) * kOneThird;

    float naive;
    if (sync)
    {
        if (wrapped && tw < t)
        {
            line.Kink(tw, slopeDown);
        }
        else if (peakCrossed && tc < t)
        {
            line.Kink(tc, slopeUp);
        }
        const double ps = WrapPhase(p + t * dp);
        if (ps > 0.5)
        {
            line.Kink(t, slopeDown); // rising when the sync comes, falling after it
        }
        const float v = static_cast<float>(Triangle(ps));
        if (v != 1.0f)
        {
            line.Step(t, 0.5f - 0.5f * v); // the jump from v up to +1
        }
        naive = static_cast<float>(Triangle((1.0 - t) * dp));
    }
    else
    {
        const float x = WrapPhase(static_cast<float>(next));
        if (wrapped)
        {
            line.Kink(tw, slopeDown);
        }
        if (peakCrossed)
        {
            line.Kink(tc, slopeUp);
        }
        naive = Triangle(x);
    }
    return line.Emit(naive);
}

/** Cosine of the phase. */
inline float Sine(PolyBlepLine& line, double p, double dp, bool sync, double t) noexcept
{
    float naive;
    if (sync)
    {
        const double ps = WrapPhase(p + t * dp);
        const double xn = (1.0 - t) * dp;
        if (ps > 0.5)
        {
            const double before = std::sin(kTwoPiDouble * ps);
            const double after = std::sin(kTwoPiDouble * xn);
            if (before * after < 0.0)
            {
                line.Kink(t, static_cast<float>(before - after) * kOneThird);
            }
        }
        const float c = static_cast<float>(std::cos(kTwoPiDouble * ps));
        if (c != 1.0f)
        {
            line.Step(t, 0.5f - 0.5f * c);
        }
        naive = static_cast<float>(std::cos(kTwoPiDouble * xn));
    }
    else
    {
        const float x = WrapPhase(static_cast<float>(p + dp));
        naive = static_cast<float>(std::cos(static_cast<double>(6.2831855f * x)));
    }
    return line.Emit(naive);
}

} // namespace nd4::classic_lines
