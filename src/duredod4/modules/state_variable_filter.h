#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** One channel of the state-variable filter: a trapezoidal (zero-delay-feedback) two-pole section whose low-pass
    output also feeds a second section of fixed damping 1, which makes the four-pole low-pass output.

    - "inCutoff": 261.62558 x 2^v Hz, held between 0.1 Hz and 0.495 of the rate; the coefficient never exceeds that
      of 21.6 kHz (nor of 0.49 of the rate).
    - "inQ": damping 1 / 2^v, v limited to -5..7 (-0.5 is Butterworth); above 5 it rises faster, and at 7 the
      damping is 0 and the filter oscillates by itself: a small sine at the cutoff starts it, and the band-pass
      fed back at a regulated gain holds its level.
    - "inSelfModulation": the first section's low-pass sweeps the cutoff, 0.05 octaves per volt per unit.
    - "inFM": exponential FM in V/oct, smoothed by a 10 kHz one-pole, scaled by 0.1 x "inFMAmount" and by a depth
      of 1 up to middle C falling to 0.4 three octaves above. With no cable in it, it costs nothing.
    - "inLPHPMix" 0..10 crossfades the main output from low-pass through low + high to high-pass; "inBPMix" 0..1
      blends the band-pass into it. Both are ramped across the block.
    - "inAudioInAttenuator" 0..10 scales the input (10 is unity), ramped.
    - Both band-pass integrators pass a saturator beyond +-10 V that tends to +-20 V; "outFilterClip" shows how
      far they were driven past it on average over the block.
    Outputs: "outAudio" the blend, "outLowpass" the four-pole low-pass, "outHighpass", "outBandpass" and
    "outNotch" of the first section. Those last three are written in full only while an audio input reads one of
    them (of either channel, when two run together); unread, each holds the block's first sample, as a CV reader
    takes it.

    The coefficients are recomputed only when the cutoff or Q changes, and after a reset. A NaN control reads as
    0 V and no control value, however extreme, makes an output non-finite. */
class StateVariableFilter final : public Module<StateVariableFilter>
{
public:
    InputVar inCutoff{this, "inCutoff", 1.0f};
    InputVar inQ{this, "inQ", 1.0f};
    InputVar inLPHPMix{this, "inLPHPMix", 0.0f};
    InputVar inBPMix{this, "inBPMix", 0.0f};
    InputVar inSelfModulation{this, "inSelfModulation", 0.0f};
    InputVar inFMAmount{this, "inFMAmount", 0.0f};
    InputVar inAudioInAttenuator{this, "inAudioInAttenuator", 10.0f};
    OutputLed outFilterClip{this, "outFilterClip", 0.0f};
    InputBuffer inAudio{this, "inAudio"};
    InputBuffer inFM{this, "inFM"};
    OutputBuffer outAudio{this, "outAudio", 0.0f};
    OutputBuffer outLowpass{this, "outLowpass", 0.0f};
    OutputBuffer outHighpass{this, "outHighpass", 0.0f};
    OutputBuffer outBandpass{this, "outBandpass", 0.0f};
    OutputBuffer outNotch{this, "outNotch", 0.0f};

    explicit StateVariableFilter(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    /** One block of two channels together, as the two lanes of one instruction stream: each keeps its own
        controls, ports and state, and its outputs are exactly those its own ProcessBlock would give. */
    static void ProcessPair(StateVariableFilter& first, StateVariableFilter& second, std::size_t frames) noexcept;
    /** Clears both sections and lets the clip LED fall one block; runs no filter. */
    void ProcessAlternateBlock(std::size_t frames) noexcept;

    void PrepareForSampleRate() override;
    void ResetState() override;

    /** The gain at which the band-pass is fed back while the filter oscillates by itself. */
    float GetRegulationGain() const noexcept { return loop.regulationGain; }
    /** The smoothed band-pass energy that chooses the regulation target. */
    float GetBandpassEnergy() const noexcept { return loop.energy; }

    /** Everything the per-sample loop changes. */
    struct LoopState
    {
        float s1 = 0.0f; ///< first section
        float s2 = 0.0f;
        float s3 = 0.0f; ///< second section
        float s4 = 0.0f;
        float previousLowpass = 0.0f;  ///< of the first section, drives the self-modulation
        float previousBandpass = 0.0f; ///< saturated, fed back while oscillating
        float kickPhase = 0.0f;        ///< of the sine that starts an oscillation, 0..1
        float fmState = 0.0f;
        float regulationPole = 0.0f;
        float regulationGain = 0.0f; ///< the band-pass feedback while oscillating
        float energy = 0.0f;         ///< mean square of the band-pass over about 10 ms
    };

private:
    /** The poles and levels that the regulation of the feedback gain uses. */
    struct RegulationPoles
    {
        float decay = 0.0f;  ///< 3 Hz: what is left of an oscillation fades
        float slow = 0.0f;   ///< 0.1 Hz: the gain rises toward 1
        float settle = 0.0f; ///< 1 Hz: the gain settles to its target
    };

    /** What one block's loop takes from the controls. */
    struct BlockControls
    {
        BlockRamp lphp;
        BlockRamp bpMix;
        BlockRamp attenuator;
        float m;        ///< FM depth in octaves per volt; 0 when nothing feeds "inFM"
        float g;        ///< self-modulation in octaves per volt of the low-pass
        float kickStep; ///< the starting sine's phase step at the unmodulated cutoff
        bool selfOscillating;
    };

    /** Reads the controls (each previous value before its input) and updates the coefficients if needed. */
    BlockControls ReadControls(std::size_t frames) noexcept;
    /** True when reading the controls would give `steadyControls` again: no control moved since the last read, the
        FM cable is where it was and no reset is pending. */
    bool ControlsUnchanged(std::size_t frames) const noexcept;
    /** The CV inputs whose values make up a block's controls. */
    std::array<const InputVar*, 7> ControlledInputs() const noexcept
    {
        return {&inCutoff, &inQ, &inLPHPMix, &inBPMix, &inSelfModulation, &inFMAmount, &inAudioInAttenuator};
    }
    void ShowClip(float excess, std::size_t frames) noexcept;
    void UpdateCoefficients(float fc, float qc) noexcept;

    template <std::size_t Lanes>
    static void ProcessLanes(StateVariableFilter* const (&channels)[Lanes], std::size_t frames) noexcept;

    float cutoffVolts = 0.0f;     ///< the cutoff control of `cutoffHz`; NaN after a rate change
    float cutoffHz = 0.0f;        ///< fc, limited
    float baseCoefficient = 0.0f; ///< K0 = tan(pi fc / rate)
    float damping = 1.0f;         ///< J
    LoopState loop;
    float coefficientCeiling = 0.0f;
    /** What the last read gave, with its ramps arrived: the next block's controls while nothing moves. */
    BlockControls steadyControls{{0.0f, 0.0f, 0}, {0.0f, 0.0f, 0}, {0.0f, 0.0f, 0}, 0.0f, 0.0f, 0.0f, false};
    bool steadyControlsValid = false;
    /** The control values that read gave, in the order ControlledInputs() lists them. */
    std::array<float, 7> steadyInputs{};
    bool steadyWithFM = false;
    std::size_t steadyFrames = 0;
    /** Counts full reads of the controls, resets and rate changes: whatever the block's coefficients come from. */
    std::uint64_t controlsEpoch = 0;
    /** What a pair's plain block with steady controls worked out (see ProcessLanes), kept by the pair's first
        channel for the next such block, with its partner and both channels' epochs then. */
    static constexpr std::size_t kPairWorkedValues = 13;
    alignas(16) float pairWorked[kPairWorkedValues][4] = {};
    const StateVariableFilter* pairPartner = nullptr;
    std::uint64_t pairEpochs[2] = {};
    float fmPole = 0.0f;
    float fmPoleComplement = 1.0f;
    RegulationPoles poles;
    float energyCoefficient = 0.0f;
};

} // namespace nd4
