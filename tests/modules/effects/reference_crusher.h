// The crusher as it was before its channels ran in one loop, kept to compare the sound against.

#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4::reference
{

/** Multi-channel lo-fi effect: sample-rate reduction, bit-depth reduction, optional AC coupling, dry/wet.

    - "inDownsamplingRate": hold rate 261.62558 x 2^v Hz. Below the sample rate and at or below 44 kHz each
      channel holds a sample for rate / hold-rate frames (a fractional countdown); otherwise nothing is held.
    - "inBitcrush" 0..10: a = 1.6 v gives floor(a) + 1 bits (1 to 15); above a = 15 the quantiser is off. The
      quantiser spans +-5 V around "inCrushBias"; a signal outside it lights the channel's "Over" LED. Signals
      inside a small dead zone around the bias take the code just above the centre.
    - "inACCoupling" at 2 or more: a 0.5 Hz one-pole high-pass after the quantiser.
    - "inMix" / 10 blends the crushed (wet) signal over the unheld input; "inOutputGain" / 5 scales the wet path.
      Both ramp across the block; rate, bits and bias are taken once per block.
    - With the mono-copy flag set, a single connected input feeds both outputs (in either direction).

    Non-finite controls: a NaN rate holds nothing, a NaN bit depth gives 1 bit, a non-finite bias or gain counts
    as 0. A hold period is at most 2^24 frames, where the countdown still counts down, and a running hold is cut
    to one period of the current rate. */
template <std::size_t Channels>
class Crusher final : public Module<Crusher<Channels>>
{
    static_assert(Channels >= 1);

public:
    using Base = Module<Crusher<Channels>>;

    InputVar inDownsamplingRate{this, "inDownsamplingRate", 7.397131f}; ///< 44100 Hz
    InputVar inCrushBias{this, "inCrushBias", 0.0f};
    InputVar inBitcrush{this, "inBitcrush", 10.0f};
    LedOutputArray<Channels> outInputClipLed{this, "outInputClipLed"};
    InputVar inACCoupling{this, "inACCoupling", 10.0f};
    OutputLed outACCouplingLed{this, "outACCouplingLed", 0.0f};
    InputVar inMix{this, "inMix", 10.0f};
    InputVar inOutputGain{this, "inOutputGain", 5.0f};
    AudioInputArray<Channels> inAudio{this, "inAudio"};
    AudioOutputArray<Channels> outAudio{this, "outAudio"};

    explicit Crusher(float rate) : Base(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Restarts the hold countdowns, so the next sample is taken at once. */
    void ResetState() override;

    void SetMonoCopy(bool on) noexcept { _copyMonoToSecondChannel = on; }

    /** Bit depth for a "Bits" value: 1 to 15, or 16 for no quantisation. */
    static int BitDepth(float bits) noexcept;

private:
    /** What every channel shares in one block. */
    struct BlockSettings
    {
        float bias;
        bool hold;
        float holdPeriod;
        bool quantise;
        float levels;
        float deadZone;
        bool acCoupling;
        float wetStart;
        float wetStep;
        float gainStart;
        float gainStep;
    };

    struct Channel
    {
        float previousIn = 0.0f;
        float previousOut = 0.0f;
        float held = 0.0f;
        float countdown = 0.0f;
    };

    /** Crushes one connected channel; true when its signal left the quantiser's window. */
    bool ProcessChannel(std::size_t c, std::size_t frames, const BlockSettings& s) noexcept;

    float _acB = 0.0f;
    float _acQ = 0.0f;
    Channel _channels[Channels];
    bool _copyMonoToSecondChannel = false;
};

extern template class Crusher<2>;

} // namespace nd4::reference
