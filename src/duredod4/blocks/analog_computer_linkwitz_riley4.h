#pragma once

#include <cstddef>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/tpt_svf_section.h"

namespace nd4
{

/** A fourth-order Linkwitz-Riley crossover for `Channels` channels, built from second-order Butterworth
    state-variable sections (TptSvfSection, damping sqrt(2)): a splitting section gives a low-pass and a high-pass,
    and a second low-pass section and a second high-pass section make each of them fourth order. The two bands sum
    to a second-order all-pass at the crossover frequency, so their sum has a flat magnitude.

    The splitting section follows the frequency up to 0.499 x rate; the second stages stop at 22 kHz as well.
    0 Hz (or NaN) stops every integrator: the states hold, and from rest the high band is the input. Every section
    adds a tiny offset to its input against denormals. The sections' coefficients are shared; each channel has its
    own states. */
template <std::size_t Channels>
class AnalogComputerLinkwitzRiley4
{
public:
    struct Bands
    {
        float low;
        float high;
    };

    static constexpr float kDamping = 1.4142135f;
    static constexpr float kRateCeiling = 0.499f;
    static constexpr float kStageCeilingHz = 22000.0f;

    /** Tunes the crossover to `hz` at `rate`; the states stay. */
    void SetFrequency(float hz, float rate) noexcept
    {
        const float splitTop = kRateCeiling * rate;
        const float stageTop = splitTop < kStageCeilingHz ? splitTop : kStageCeilingHz;
        const TptSvfSection split = TptSvfSection::For(TptIntegratorGain(LimitTo(hz, 0.0f, splitTop), rate), kDamping);
        const TptSvfSection stage = TptSvfSection::For(TptIntegratorGain(LimitTo(hz, 0.0f, stageTop), rate), kDamping);
        _split = split;
        _lowStage = stage;
        _highStage = stage;
    }

    void Clear() noexcept
    {
        for (std::size_t c = 0; c < Channels; ++c)
        {
            _splitLow[c] = _splitBand[c] = _lowStageLow[c] = _lowStageBand[c] = 0.0f;
            _highStageLow[c] = _highStageBand[c] = 0.0f;
        }
    }

    /** One sample of one channel through the crossover. */
    Bands Tick(std::size_t channel, float x) noexcept
    {
        const TptSvfSection::Outputs split = _split.Tick(x + kGuard, _splitLow[channel], _splitBand[channel]);
        const float low = _lowStage.Tick(split.low + kGuard, _lowStageLow[channel], _lowStageBand[channel]).low;
        const float high = _highStage.Tick(split.high + kGuard, _highStageLow[channel], _highStageBand[channel]).high;
        return {low, high};
    }

private:
    static constexpr float kGuard = 1e-22f;

    TptSvfSection _split = TptSvfSection::For(0.5f, kDamping);
    TptSvfSection _lowStage = _split;
    TptSvfSection _highStage = _split;
    float _splitLow[Channels] = {};
    float _splitBand[Channels] = {};
    float _lowStageLow[Channels] = {};
    float _lowStageBand[Channels] = {};
    float _highStageLow[Channels] = {};
    float _highStageBand[Channels] = {};
};

} // namespace nd4
