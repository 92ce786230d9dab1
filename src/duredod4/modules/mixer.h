#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Sums `N` hybrid inputs, each with its own volume, and scales the sum by a master level.

    - Volume: gain 0.2 per volt (unity at 5), limited to 0..100, or to -100..100 when `Bipolar` is set (the volume
      may then invert its channel). Gains ramp over each block from the previous to the current reading.
    - Each channel's contribution (input x gain) is limited to -100..100; the sum is not limited.
    - Level: the sum is multiplied by 2^"inOutputLevel", ramped the same way.
    - `ChannelOutputs`: each contribution also goes to its own "outSignal" port.
    - Inputs are hybrid: a CV cable feeds one value for the whole block.

    Channels with nothing to add (unconnected, a silent block, a CV of exactly 0, zero gain) cost only their tests.
    While no audio input reads any output the mixer computes one frame per block from the inputs' first values. */
template <std::size_t N, bool Bipolar, bool ChannelOutputs>
class Mixer final : public Module<Mixer<N, Bipolar, ChannelOutputs>>
{
public:
    using Base = Module<Mixer<N, Bipolar, ChannelOutputs>>;

    static constexpr float kVolumeDefault = 5.0f;
    /** Gain per volt of volume. */
    static constexpr float kGainPerVolt = 0.2f;
    static constexpr float kLowestGain = Bipolar ? -100.0f : 0.0f;
    static constexpr float kHighestGain = 100.0f;

    CVInputArray<N> inVolume{this, "inVolume", kVolumeDefault};
    AudioInputArray<N, HybridInputBuffer> inSignal{this, "inSignal"};
    AudioOutputArray<N> outSignal{this, "outSignal"};
    OutputBuffer outMix{this, "outMix", 0.0f};
    InputVar inOutputLevel{this, "inOutputLevel", 0.0f};

    explicit Mixer(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** The gain of a volume reading. */
    static constexpr float GainOf(float volume) noexcept
    {
        float g = kGainPerVolt * volume;
        g = g < kHighestGain ? g : kHighestGain;
        return g > kLowestGain ? g : kLowestGain;
    }

private:
    /** True while no audio input reads any output this mixer writes. */
    bool OnlyFirstFrameRead() const noexcept;
    void ProcessFrames(std::size_t frames) noexcept;
    void ProcessFirstFrame() noexcept;
};

/** `Mixers` independent mixers of `Channels` channels in one object, each mixer's ports adopted with the suffix
    "_1", "_2" and so on. Each mixer picks its own frame mode from its own output. */
template <std::size_t Mixers, std::size_t Channels>
class MultiMixer final : public Module<MultiMixer<Mixers, Channels>>
{
public:
    using Base = Module<MultiMixer<Mixers, Channels>>;
    using SubMixer = Mixer<Channels, false, false>;

    explicit MultiMixer(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    void PrepareForSampleRate() override;
    void ResetState() override;

    SubMixer& SubMixerAt(std::size_t m) noexcept { return *_mixers[m]; }

private:
    /** Built at a fixed rate so every object adopts the same port offsets; then given the owner's rate. */
    static constexpr float kConstructionRate = 44100.0f;

    SubMixer _mixer1{kConstructionRate};
    SubMixer _mixer2{kConstructionRate};
    SubMixer* const _mixers[2] = {&_mixer1, &_mixer2};
    static_assert(Mixers == 2, "two embedded mixers");
};

extern template class Mixer<5, false, false>;
extern template class Mixer<5, true, true>;
extern template class Mixer<8, false, false>;
extern template class Mixer<3, false, false>;
extern template class MultiMixer<2, 3>;

} // namespace nd4
