#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Sums `N` stereo channels, each with a volume and a balance, onto a stereo mix scaled by a master level.

    - Volume: gain 0.2 per volt (unity at 5), limited to 0..100, ramped over each block.
    - Both sides of a channel fed: balance b = 0.2 x "inBalance"; the left side is scaled by 1 - b and the right by
      1 + b, each limited to 0..1 (the centre passes both at unity).
    - One side fed: an equal-power pan of that side, angle (b limited to -1..1, + 1) x pi/4, left cos, right sin
      (the centre gives 0.70710677 on both).
    - Each contribution is limited to -100..100; the sums are then multiplied by 2^"inOutputLevel".
    - Inputs are hybrid: a CV cable feeds one value for the whole block.

    A channel with nothing to add costs only its tests, and does not read its balance, so its side factors ramp
    from the last balance it used when it resumes. While no audio input reads either mix output the mixer computes
    one frame per block. The per-channel outputs exist as ports only; they are never written.

    Only the unipolar, balanced form without channel outputs is built (`Bipolar` and `ChannelOutputs` false,
    `Balance` true). */
template <std::size_t N, bool Bipolar, bool ChannelOutputs, bool Balance>
class StereoMixer final : public Module<StereoMixer<N, Bipolar, ChannelOutputs, Balance>>
{
    static_assert(!Bipolar && !ChannelOutputs && Balance, "only the balanced unipolar form is built");

public:
    using Base = Module<StereoMixer<N, Bipolar, ChannelOutputs, Balance>>;

    static constexpr float kVolumeDefault = 5.0f;
    static constexpr float kGainPerVolt = 0.2f;
    static constexpr float kHighestGain = 100.0f;
    /** Balance per volt: the knob's ends (+-5) are the hard ends. */
    static constexpr float kBalancePerVolt = 0.2f;
    /** pi/4 as the 32-bit float the pan law uses. */
    static constexpr float kQuarterPi = 0.78539819f;

    CVInputArray<N> inVolume{this, "inVolume", kVolumeDefault};
    CVInputArray<N> inBalance{this, "inBalance", 0.0f};
    AudioInputArray<N, HybridInputBuffer> inSignalL{this, "inSignalL"};
    AudioInputArray<N, HybridInputBuffer> inSignalR{this, "inSignalR"};
    AudioOutputArray<N> outSignalL{this, "outSignalL"};
    AudioOutputArray<N> outSignalR{this, "outSignalR"};
    OutputBuffer outMixL{this, "outMixL", 0.0f};
    OutputBuffer outMixR{this, "outMixR", 0.0f};
    InputVar inOutputLevel{this, "inOutputLevel", 0.0f};

    explicit StereoMixer(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    struct SideFactors
    {
        float left;
        float right;
    };

    /** Factors of a balance reading for a channel fed on both sides (`bothSides`) or on one. */
    static SideFactors FactorsOf(float balance, bool bothSides) noexcept;

private:
    void ProcessFrames(std::size_t frames) noexcept;
    void ProcessFirstFrame() noexcept;
};

extern template class StereoMixer<5, false, false, true>;

} // namespace nd4
