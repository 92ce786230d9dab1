#pragma once

#include <cmath>

namespace nd4
{

/** One-pole low-pass in trapezoidal (zero-delay-feedback) form.

    K = 2 tan(pi fc / rate) is the prewarped integrator gain; `state` is the integrator. The high-pass of the same
    section is x - the low-pass. K = 0 holds the output at the state. */
struct TrapezoidalOnePole
{
    /** K for a cutoff already limited below half the rate. */
    static float Gain(float cutoffHz, float rate) noexcept { return 2.0f * std::tan(3.1415927f * cutoffHz / rate); }

    /** One low-pass step; the state moves by K times the step's high-pass part. */
    static float LowPass(float x, float gain, float& state) noexcept
    {
        const float half = 0.5f * gain;
        const float y = (x * half + state) / (half + 1.0f);
        state += gain * (x - y);
        return y;
    }
};

} // namespace nd4
