#pragma once

#include <cstddef>

#include "duredod4/blocks/tpt_svf_section.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** One stereo equalizer band: a low shelf, a high shelf or a peaking (bell) filter. Both channels share every
    control and the FM input and keep their own state; the class runs them itself.

    The band is one state-variable section (TptSvfSection) whose output is a weighted sum of its low, band and high
    outputs. The gain G = 2^"inGain" (limited to 1e-5..1e5) enters as A = sqrt(G) and sqrt(A):
    - low shelf ("inFilterType" 0): the integrator gain divided by sqrt(A); y = A^2 l + A k b + h, so G below the
      cutoff and 1 above;
    - high shelf (1): the integrator gain times sqrt(A); y = A^2 h + A k b + l, so 1 below and G above;
    - peaking (2): the damping divided by A; y = l + h + A k b, so G at the cutoff and 1 far from it.
    With G = 1 every type passes its input unchanged.

    - Cutoff: 261.62558 x 2^"inCutoff" Hz, kept within 0 and min(22 kHz, 0.499 x rate); Q = 2^"inQ" limited to
      0.01..100. Both are recomputed only when they change.
    - Type: "inFilterType" limited to 0..2 and rounded, halves away from zero. A change clears the state.
    - FM: "inFM" sweeps the cutoff linearly (LinearFmCutoff), the same for both channels.
    - A gain change ramps A and sqrt(A) linearly across the block; the output gain 2^"inOutputGain" (limited to
      1e-5..1e5) ramps every block. The output is clamped to +-50 (NaN gives -50) before the output gain.
    - Both channels always run, an unconnected one on silence. With the mono-copy flag set and only channel 1
      connected, channel 2 copies channel 1.
    - NaN on a control reads as the port's default. */
template <std::size_t Channels>
class EqFilter final : public Module<EqFilter<Channels>>
{
    static_assert(Channels == 2, "the audio ports are stereo pairs");

public:
    using Base = Module<EqFilter<Channels>>;

    enum Type
    {
        lowShelf = 0,
        highShelf = 1,
        peaking = 2,
    };

    InputVar inCutoff{this, "inCutoff", 1.0f};
    InputVar inQ{this, "inQ", -0.5f};
    InputVar inGain{this, "inGain", 0.0f};
    InputVar inOutputGain{this, "inOutputGain", 0.0f};
    InputVar inFilterType{this, "inFilterType", 2.0f};
    OutputLed outFilterTypeLowShelfLed{this, "outFilterTypeLowShelfLed", 0.0f};
    OutputLed outFilterTypeHighShelfLed{this, "outFilterTypeHighShelfLed", 0.0f};
    OutputLed outFilterTypePeakingLed{this, "outFilterTypePeakingLed", 0.0f};
    InputBuffer inFM{this, "inFM"};
    AudioInputArray<Channels> inAudio{this, "inAudio"};
    AudioOutputArray<Channels> outAudio{this, "outAudio"};

    explicit EqFilter(float rate) : Base(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Lets a single connected first channel feed the second output too. */
    void SetCopyMonoToSecondChannel(bool on) noexcept { _copyMonoToSecondChannel = on; }

    /** The static cutoff in hertz and its coefficients, as last computed. */
    float CutoffHz() const noexcept { return _cutoffHz; }
    float Damping() const noexcept { return _damping; }
    /** A and sqrt(A) of the last frame processed. */
    float ShelfGain() const noexcept { return _shelfGain; }
    float ShelfGainRoot() const noexcept { return _shelfGainRoot; }

private:
    /** What every channel needs of one frame: the section and A. */
    struct FrameCoefficients
    {
        TptSvfSection section;
        float a;
    };

    template <Type T>
    FrameCoefficients CoefficientsFor(float integratorGain, float a, float root) const noexcept;
    template <Type T, bool PerFrame>
    void Filter(const FrameCoefficients* coefficients, std::size_t frames, float gainStart, float gainStep) noexcept;
    template <Type T>
    void FilterBlock(std::size_t frames, float aStart, float aStep, float rootStart, float rootStep, float gainStart,
                     float gainStep) noexcept;

    float _lowState[Channels] = {};
    float _bandState[Channels] = {};
    float _integratorGain = 0.5f;
    float _damping = 1.4142135f;
    float _shelfGain = 1.0f;
    float _shelfGainRoot = 1.0f;
    float _coefficientRate = 44100.0f;
    float _cutoffHz = 1000.0f;
    float _targetShelfGain = 1.0f;
    float _targetShelfGainRoot = 1.0f;
    bool _copyMonoToSecondChannel = false;
};

extern template class EqFilter<2>;

} // namespace nd4
