// The VCA as it was before its channels ran in one loop, kept to compare the sound against.

#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4::reference
{

/** A voltage-controlled amplifier: `Channels` signals share one gain.

    gain = 2^"inDynamics" x k x (A + "inBias" + B), limited to L..50, where A and B are the control inputs after
    a 1 ms one-pole smoother. Modes ("inMode", 0.5 already selects 1):
    - 0 unipolar: k = 0.1, L = 0 (a bias of 10 is unity);
    - 1 bipolar: k = 0.2, L = -50 (a bias of 5 is unity; negative sums invert);
    - 2 ring: as 1, with the controls and "inDynamics" unsmoothed, so audio-rate controls multiply per sample.
    Each output is limited to -100..100. All signal and control inputs are hybrid.

    Costs nothing to speak of with nothing to do: a known zero gain (silent controls, settled smoothers, zero bias)
    or silent signals only mark the outputs silent. Outputs that no audio input reads get one frame per block. */
template <std::size_t Channels>
class MultiChannelVCA final : public Module<MultiChannelVCA<Channels>>
{
    static_assert(Channels == 2, "the two-channel VCA is the one built");

public:
    using Base = Module<MultiChannelVCA<Channels>>;

    static constexpr int kUnipolar = 0;
    static constexpr int kBipolar = 1;
    static constexpr int kRing = 2;
    static constexpr float kHighestGain = 50.0f;
    static constexpr float kOutputLimit = 100.0f;
    /** Smoothing time of the control inputs in modes 0 and 1. */
    static constexpr float kSmoothingSeconds = 0.001f;

    InputVar inDynamics{this, "inDynamics", 0.0f};
    InputVar inBias{this, "inBias", 0.0f};
    InputVar inMode{this, "inMode", 0.0f};
    AudioInputArray<Channels, HybridInputBuffer> inSignal{this, "inSignal"};
    HybridInputBuffer inAmplitude1{this, "inAmplitude1"};
    HybridInputBuffer inAmplitude2{this, "inAmplitude2"};
    AudioOutputArray<Channels> outSignal{this, "outSignal"};
    OutputLed outModeUnipolarLed{this, "outModeUnipolarLed", 0.0f};
    OutputLed outModeBipolarLed{this, "outModeBipolarLed", 0.0f};
    OutputLed outModeRingLed{this, "outModeRingLed", 0.0f};

    explicit MultiChannelVCA(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** The mode a "inMode" value selects. */
    static int ModeOf(float value) noexcept;

    /** One-pole smoother of a control input; time 0 passes the input through. */
    struct Smoother
    {
        float numerator = 1.0f;
        float rate;
        float time = kSmoothingSeconds;
        float state = 0.0f;
        float direct;
        float feedback;

        explicit Smoother(float sampleRate) noexcept;
        /** Recomputes the coefficients for `time` at `rate`. */
        void SetCoefficients() noexcept;
    };

    const Smoother& SmootherA() const noexcept { return _smoothers[0]; }
    const Smoother& SmootherB() const noexcept { return _smoothers[1]; }

private:
    void ApplyMode(int mode) noexcept;
    /** Runs the smoothers and computes the block's gains into `gains` (one per frame). `controlsIdle`: both
        control inputs silent and both smoothers at 0. */
    void ComputeGains(float* gains, std::size_t frames, int mode, float k, float lowest, float b0, float b1,
                      bool controlsIdle) noexcept;

    Smoother _smoothers[2];
};

extern template class MultiChannelVCA<2>;

} // namespace nd4::reference
