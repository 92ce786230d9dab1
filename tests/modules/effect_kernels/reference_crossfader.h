// The crossfader as it was before its steady-position block path, kept to compare the sound against.

#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4::reference
{

/** Scanning crossfader: each of `Channels` channels has `Inputs` audio inputs, and a position between 0 and
    N - 1 blends two neighbouring inputs (N counts up to the highest connected input, at least 2).

    Position: "inCrossfade" 0..10 spans the whole range, ramped across the block; "inAudioModulation" adds at
    audio rate (10 V = the whole range). The result is limited to 0..N - 1.

    Curves ("inCrossfadeCurve", rounded to 0..3): 0 linear, 1 equal power, 2 both inputs at full level in the
    middle, 3 linear with the position moved to the nearest whole input and slewed at one input per millisecond.

    Steps: a rising edge (2 V) on "inStepTrig"/"inStepTrigManual" moves to the next input (after the last, back
    to the first, the short way through the pair last-first); "inReset"/"inResetManual" return to the first.
    Stepping uses curve 3 and holds until the knob, or the connected modulation, moves by more than 0.01.

    A channel with no connected input is silent. With the mono-copy flag set and only channel 1 connected,
    channel 2 copies channel 1. LEDs: the curve in use, each input's largest weight in the block, step and reset
    flashes. */
template <std::size_t Channels, std::size_t Inputs>
class Crossfader final : public Module<Crossfader<Channels, Inputs>>
{
    static_assert(Channels >= 1 && Inputs >= 2);

public:
    using Base = Module<Crossfader<Channels, Inputs>>;

    static constexpr std::size_t kCurveCount = 4;
    /** Positions per second that the stepped curve moves: one input per millisecond. */
    static constexpr float kSlewPositionsPerSecond = 999.99994f;

    InputVar inCrossfade{this, "inCrossfade", 0.0f};
    InputBuffer inAudioModulation{this, "inAudioModulation"};
    InputVar inStepTrig{this, "inStepTrig", 0.0f};
    InputVar inStepTrigManual{this, "inStepTrigManual", 0.0f};
    OutputLed outStepTrigLed{this, "outStepTrigLed", 0.0f};
    InputVar inReset{this, "inReset", 0.0f};
    InputVar inResetManual{this, "inResetManual", 0.0f};
    OutputLed outResetLed{this, "outResetLed", 0.0f};
    InputVar inCrossfadeCurve{this, "inCrossfadeCurve", 0.0f};
    LedOutputArray<kCurveCount> outCrossfadeCurveLed{this, "outCrossfadeCurveLed"};
    LedOutputArray<Inputs> outInputLed{this, "outInputLed"};
    AudioInputMatrix<Channels, Inputs> inSignal{this, "inSignal"};
    AudioOutputArray<Channels> outSignal{this, "outSignal"};

    explicit Crossfader(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    void PrepareForSampleRate() override;

    /** Lets a single connected first channel feed the second channel too. */
    void SetMonoCopy(bool on) noexcept { _monoCopy = on; }

    float SlewedPosition(std::size_t channel) const noexcept { return _slewed[channel]; }
    bool IsStepping() const noexcept { return _stepping; }

private:
    /** The position count: 2, or the number of the highest connected input of any channel. */
    std::size_t PositionCount() const noexcept;
    bool ChannelConnected(std::size_t channel) const noexcept;
    void MixChannel(std::size_t channel, const float* positions, std::size_t frames, int curve, std::size_t count,
                    bool jumpToNearest, float* weights) noexcept;

    float _previousCount = 0.0f;
    float _slewed[Channels] = {};
    float _slewRate = 0.0f;
    float _stepPosition = 0.0f;
    bool _approachFromBelow = false;
    bool _stepping = false;
    float _knobAtEntry = 0.0f;
    float _modulationAtEntry = 0.0f;
    bool _monoCopy = false;
};

extern template class Crossfader<2, 4>;
extern template class Crossfader<2, 2>;

} // namespace nd4::reference
