#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** One channel of the ladder filter: four one-pole low-pass stages in series in zero-delay-feedback form, a cubic
    soft clipper after the first stage, and resonance fed back from the fourth stage to the input, the loop solved
    each sample by a damped Newton iteration (at most 10 steps) that ends once what a step can have left is
    below 1e-7 (1.5 uV at the output); most samples take one step.

    Audio enters divided by 15 (15 V is 1.0 inside the filter) and every output is multiplied by 15 again.
    - "inCutoff": 261.62558 x 2^v Hz, held between 0.1 Hz and 20 kHz (and below 0.49 of the rate).
    - "inEmphasis": feedback 0.4 x v, limited to 0..4.3 and, from 2.5 kHz to 10 kHz, falling to at most 4.01.
    - "inDrive": input gain 2^(driveScale x v), ramped across the block in the linear domain.
    - "inSlope": 0 (6 dB/oct, the first stage) to 10 (24 dB/oct, the fourth), ramped; the blend crossfades
      neighbouring stages. Values outside 0..10 fold back into it.
    - "inFM": exponential FM in V/oct, smoothed by a 10 kHz one-pole (unsmoothed below 22222 Hz), scaled by
      0.1 x "inFMAmount" and by a depth of 1 up to middle C falling to 0.4 three octaves above. With no cable in
      it, it costs nothing.
    - "inOutputGain": output factor 2^v, ramped in the linear domain.
    - A noise floor below 1e-5 V lets the resonance build up into self-oscillation without an input. Its generator
      starts from a fixed seed, so a patch renders the same samples in every run of the program.
    - "outFilterClipLed" lights when the blended output reaches 7.5 V before the output gain, full at 13.5 V.
    Outputs: "outAudio" the slope blend, "outFilter24" the solved loop output, "outFilter18", "outFilter12" and
    "outFilter6" the third, second and (clipped) first stage.

    A NaN control reads as 0 V; the gain exponents are held within +-20 octaves, so no control value, however
    extreme, makes an output non-finite. */
class LadderFilter final : public Module<LadderFilter>
{
public:
    InputVar inCutoff{this, "inCutoff", 1.0f};
    InputVar inEmphasis{this, "inEmphasis", 0.0f};
    InputVar inDrive{this, "inDrive", 0.0f};
    InputVar inSlope{this, "inSlope", 10.0f};
    InputVar inFMAmount{this, "inFMAmount", 0.0f};
    InputVar inOutputGain{this, "inOutputGain", 0.0f};
    OutputLed outFilterClipLed{this, "outFilterClipLed", 0.0f};
    InputBuffer inAudio{this, "inAudio"};
    InputBuffer inFM{this, "inFM"};
    OutputBuffer outAudio{this, "outAudio", 0.0f};
    OutputBuffer outFilter24{this, "outFilter24", 0.0f};
    OutputBuffer outFilter18{this, "outFilter18", 0.0f};
    OutputBuffer outFilter12{this, "outFilter12", 0.0f};
    OutputBuffer outFilter6{this, "outFilter6", 0.0f};

    /** Where the noise floor's generator starts unless told otherwise. */
    static constexpr std::uint32_t kNoiseSeed = 0x6A09E667u;

    explicit LadderFilter(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    /** One block of two channels together, as the two lanes of one instruction stream: each keeps its own
        controls, ports and state, and its outputs are exactly those its own ProcessBlock would give. */
    static void ProcessPair(LadderFilter& first, LadderFilter& second, std::size_t frames) noexcept;
    /** Clears the four stages and the loop estimate; runs no filter. */
    void ProcessAlternateBlock(std::size_t frames) noexcept;

    void PrepareForSampleRate() override;
    void ResetState() override;

    /** Octaves of drive per volt of "inDrive" (1 unless the module sets another). */
    void SetDriveScale(float octavesPerVolt) noexcept { driveScale = octavesPerVolt; }
    float GetDriveScale() const noexcept { return driveScale; }

    /** Restarts the noise floor's generator from `seed`; a seed that would stop it (0 modulo its prime) reads
        as 1. A second channel takes its own seed, so that two channels left to self-oscillate drift apart. */
    void SeedNoise(std::uint32_t seed) noexcept;

    /** The four stage states and the solved loop output, which is the next sample's first guess. */
    struct LoopState
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
        float s3 = 0.0f;
        float s4 = 0.0f;
        float estimate = 0.0f;
    };

private:
    /** What one block's loop takes from the controls. */
    struct BlockControls
    {
        BlockRamp slope;
        BlockRamp gain;
        BlockRamp drive;
        float g0;      ///< 2 tan(pi f / rate) at the cutoff
        float gMin;    ///< ... at 0.1 Hz
        float gMax;    ///< ... at the highest cutoff
        float k;       ///< resonance feedback
        float fmDepth; ///< octaves per volt of the smoothed FM; 0 when nothing feeds "inFM"
    };

    /** Reads the controls, each previous value before its input. */
    BlockControls ReadControls(std::size_t frames) noexcept;
    /** True when reading the controls would give `steadyControls` again: no control moved since the last read, the
        FM cable and the drive scale are where they were. */
    bool ControlsUnchanged(std::size_t frames) const noexcept;
    /** The CV inputs whose values make up a block's controls. */
    std::array<const InputVar*, 6> ControlledInputs() const noexcept
    {
        return {&inCutoff, &inEmphasis, &inDrive, &inSlope, &inFMAmount, &inOutputGain};
    }

    template <std::size_t Lanes>
    static void ProcessLanes(LadderFilter* const (&channels)[Lanes], std::size_t frames) noexcept;

    /** The last value of a function of one control, so that a steady control costs no transcendental call. */
    struct Remembered
    {
        float argument = std::numeric_limits<float>::quiet_NaN(); ///< NaN: nothing remembered
        float value = 0.0f;
    };

    LoopState loop;
    std::uint32_t noiseState;
    float gMin = 0.0f; ///< 2 tan(pi f / rate) at the lowest cutoff
    float gMax = 0.0f; ///< ... and at the highest
    Remembered cutoffG;
    Remembered outputGain;
    Remembered drive;
    float fmPole = 0.0f;
    float fmPoleComplement = 1.0f;
    float fmState = 0.0f;
    float driveScale = 1.0f;
    /** What the last read gave, with its ramps arrived: the next block's controls while nothing moves. */
    BlockControls steadyControls{{0.0f, 0.0f, 0}, {0.0f, 0.0f, 0}, {0.0f, 0.0f, 0}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool steadyControlsValid = false;
    /** The control values that read gave, in the order ControlledInputs() lists them. */
    std::array<float, 6> steadyInputs{};
    bool steadyWithFM = false;
    float steadyDriveScale = 1.0f;
    std::size_t steadyFrames = 0;
};

} // namespace nd4
