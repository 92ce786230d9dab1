#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/modules/stereo_audio_out.h"

namespace nd4
{

/** The patch's Output module: N mono channels with gain and pan summed into a stereo bus, then the embedded
    StereoAudioOut (master volume and the output chain's pass-through controls).

    - Channel n adds "inAudio<n>" x "inChannelGain<n>" / 5 (not clamped) to the buses, weighted cos θ left and
      sin θ right with θ = clamp("inChannelPan<n>" / 5, -1, 1) x π/4 + π/4: -5 is hard left, 0 is 0.70710677 on
      both sides (-3 dB), 5 is hard right. Gain and both weights move linearly across the block; the first block
      after construction or a reset has no ramp.
    - The output stage's own ports are published under this class with their own names ("outAudioLeft",
      "inGain", "outLimiterPassthrough", ...), except its two audio inputs, which read the buses. */
template <std::size_t N>
class StereoAudioOutWithMixer final : public Module<StereoAudioOutWithMixer<N>>
{
public:
    using Base = Module<StereoAudioOutWithMixer<N>>;

    StereoAudioOut _outputStage;
    AudioInputArray<N> inAudio{this, "inAudio"};
    CVInputArray<N> inChannelGain{this, "inChannelGain", 5.0f};
    CVInputArray<N> inChannelPan{this, "inChannelPan", 0.0f};
    // The stereo bus; unregistered, read only by the output stage.
    OutputBuffer _mixLeft;
    OutputBuffer _mixRight;

    explicit StereoAudioOutWithMixer(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Gives the output stage this object's rate and resets it. */
    void PrepareForSampleRate() override;
    /** Resets the output stage. */
    void ResetState() override;

    /** The output stage, whose published ports the wrapper declares. */
    StereoAudioOut& Stage() noexcept { return _outputStage; }
    const StereoAudioOut& Stage() const noexcept { return _outputStage; }

private:
    void MixChannel(std::size_t n, std::size_t frames, bool noRamp) noexcept;
};

extern template class StereoAudioOutWithMixer<4>;

} // namespace nd4
