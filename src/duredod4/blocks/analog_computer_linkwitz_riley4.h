#pragma once

#include <cstddef>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/float_lanes.h"
#include "duredod4/blocks/tpt_svf_section.h"

namespace nd4
{

/** A fourth-order Linkwitz-Riley crossover for `Channels` channels, built from second-order Butterworth
    state-variable sections (TptSvfSection, damping sqrt(2)): a splitting section gives a low-pass and a high-pass,
    and a second low-pass section and a second high-pass section make each of them fourth order. The two bands sum
    to a second-order all-pass at the crossover frequency, so their sum has a flat magnitude.

    The splitting section follows the frequency up to 0.499 x rate; the second stages stop at 22 kHz as well.
    0 Hz (or NaN) stops every integrator: the states hold, and from rest the high band is the input. Every section
    adds a tiny offset to its input against denormals.

    The channels share the coefficients and run as the lanes of one vector (GCC vector extension), so a frame of
    every channel costs about what one channel would. */
template <std::size_t Channels>
class AnalogComputerLinkwitzRiley4
{
public:
    /** One sample of each channel (1, 2 or 4 channels). */
    using Lanes = typename FloatLanes<Channels>::type;

    struct Bands
    {
        Lanes low;
        Lanes high;
    };

    static constexpr float kDamping = 1.4142135f;
    static constexpr float kRateCeiling = 0.499f;
    static constexpr float kStageCeilingHz = 22000.0f;

    /** Tunes the crossover to `hz` at `rate`; the states stay. */
    void SetFrequency(float hz, float rate) noexcept
    {
        const float splitTop = kRateCeiling * rate;
        const float stageTop = splitTop < kStageCeilingHz ? splitTop : kStageCeilingHz;
        _split = TptSvfSection::For(TptIntegratorGain(LimitTo(hz, 0.0f, splitTop), rate), kDamping);
        _stage = TptSvfSection::For(TptIntegratorGain(LimitTo(hz, 0.0f, stageTop), rate), kDamping);
    }

    void Clear() noexcept
    {
        _splitLow = _splitBand = _lowStageLow = _lowStageBand = _highStageLow = _highStageBand = Lanes{};
    }

    /** One frame of every channel through the crossover. */
    Bands Tick(Lanes x) noexcept
    {
        const TptSvfSection::Outputs<Lanes> split = _split.Tick(x + kGuard, _splitLow, _splitBand);
        const Lanes low = _stage.Tick(split.low + kGuard, _lowStageLow, _lowStageBand).low;
        const Lanes high = _stage.Tick(split.high + kGuard, _highStageLow, _highStageBand).high;
        return {low, high};
    }

private:
    static constexpr float kGuard = 1e-22f;

    TptSvfSection _split = TptSvfSection::For(0.5f, kDamping);
    /** The second low-pass and high-pass stages share their coefficients. */
    TptSvfSection _stage = _split;
    Lanes _splitLow{};
    Lanes _splitBand{};
    Lanes _lowStageLow{};
    Lanes _lowStageBand{};
    Lanes _highStageLow{};
    Lanes _highStageBand{};
};

} // namespace nd4
