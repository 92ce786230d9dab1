#pragma once

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/tpt_svf_section.h"

namespace nd4
{

/** Linear frequency modulation of a filter cutoff by an audio signal.

    m = 0.2 x the modulation sample (5 V is full depth), limited to -1..1. A cutoff fc up to 11 kHz sweeps from
    0 Hz to 2 x fc; above 11 kHz the sweep is symmetric around fc and reaches 22 kHz. The swept frequency is also
    kept at or below 0.49 x rate, so its integrator gain stays finite and positive at every sample rate. A sample
    of exactly 0, or NaN, leaves the cutoff unmodulated. */
class LinearFmCutoff
{
public:
    static constexpr float kCeilingHz = 22000.0f;
    static constexpr float kRateCeiling = 0.49f;

    /** For the static cutoff `cutoffHz` (0 to 22 kHz), whose integrator gain is `staticGain`. */
    LinearFmCutoff(float cutoffHz, float staticGain, float rate) noexcept
        : _cutoffHz(cutoffHz), _depthHz(cutoffHz <= 0.5f * kCeilingHz ? cutoffHz : kCeilingHz - cutoffHz),
          _topHz(kRateCeiling * rate < kCeilingHz ? kRateCeiling * rate : kCeilingHz), _rate(rate),
          _staticGain(staticGain)
    {}

    /** The integrator gain for one modulation sample. */
    float GainAt(float modulation) const noexcept
    {
        const float m = 0.2f * modulation;
        if (m == 0.0f || m != m)
        {
            return _staticGain;
        }
        const float hz = LimitTo(_cutoffHz + LimitTo(m, -1.0f, 1.0f) * _depthHz, 0.0f, _topHz);
        return TptIntegratorGain(hz, _rate);
    }

private:
    float _cutoffHz;
    float _depthHz;
    float _topHz;
    float _rate;
    float _staticGain;
};

} // namespace nd4
