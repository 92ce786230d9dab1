#pragma once

#include <cmath>

namespace nd4
{

/** One-pole low-pass in trapezoidal (zero-delay-feedback) form.

    K = 2 tan(pi fc / rate) is the prewarped integrator gain; the state is the integrator, which moves by K times
    the step's high-pass part (x - the low-pass). The high-pass of the same section is x - the low-pass. K = 0
    holds the output at the state. The division of the implicit step is taken once, when K is set. */
struct TrapezoidalOnePole
{
    float gain = 0.0f;        ///< K
    float inputWeight = 0.0f; ///< (K / 2) / (K / 2 + 1)
    float stateWeight = 1.0f; ///< 1 / (K / 2 + 1)

    /** The section for a cutoff already limited below half the rate. */
    static TrapezoidalOnePole For(float cutoffHz, float rate) noexcept
    {
        return WithGain(2.0f * std::tan(3.1415927f * cutoffHz / rate));
    }

    static TrapezoidalOnePole WithGain(float k) noexcept
    {
        const float half = 0.5f * k;
        const float scale = 1.0f / (half + 1.0f);
        return {k, half * scale, scale};
    }

    /** One low-pass step. */
    float LowPass(float x, float& state) const noexcept
    {
        const float y = x * inputWeight + state * stateWeight;
        state += gain * (x - y);
        return y;
    }
};

} // namespace nd4
