// The output reverb as it was before its four lines ran in vector lanes, kept to compare the sound against.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "duredod4/duredod4.h"

namespace nd4::reference
{

/** Stereo feedback-delay-network reverb of the output chain.

    Per channel two early reflections come from an input delay (left 0.8 and 0.4, right 0.6 and 0.5); four
    recirculating lines of prime lengths each start with a Schroeder all-pass, and mix through a Householder
    matrix with a one-position rotation. In the loop each line passes a low cut and a one-pole damping filter
    whose gain sets the decay.

    - "inMix": wet gain v / 10 (limited to +-2), ramped from the first frame of the block; the dry signal passes
      at unity.
    - "inSize": one of four length scales, 0.65, 1, 1.5, 2 (steps at 2.5, 5 and 7.5).
    - "inDiffusion": all-pass gain (-0.062 v - 0.01) x sqrt(scale), kept inside +-0.99.
    - "inDecay": reverberation time 2^(0.33923173 v) seconds (1 s at 0, 10.5 s at 10).
    - "inHighFreqDecayRatio": how much faster the highs decay (v = 3.0103: three times).
    - "inLowFreqCutoff": low cut at 258.16 x 2^v Hz.

    Loop stability at every rate and setting: a line's gain stays below 0.9999 and its damping filter never
    lifts any frequency above that gain (below 44.1 kHz the damping coefficient is capped for that), so the
    network always decays.

    Buffers are sized when the rate is set (one power of two for all five, enough for the longest line at the
    largest scale); lengths and coefficients are recomputed in a block only when their inputs changed. */
class StandardReverb final : public Module<StandardReverb>
{
public:
    static constexpr std::size_t kLines = 4;
    static constexpr float kSizeScales[4] = {0.65f, 1.0f, 1.5f, 2.0f};

    InputVar inMix{this, "inMix", 5.0f};
    InputVar inSize{this, "inSize", 0.0f};
    InputVar inDiffusion{this, "inDiffusion", 6.290323f};
    InputVar inDecay{this, "inDecay", 3.8968291f};
    InputVar inHighFreqDecayRatio{this, "inHighFreqDecayRatio", 3.0103f};
    InputVar inLowFreqCutoff{this, "inLowFreqCutoff", -2.3875036f};
    InputBuffer inAudioLeft{this, "inAudioLeft"};
    InputBuffer inAudioRight{this, "inAudioRight"};
    OutputBuffer outAudioLeft{this, "outAudioLeft", 0.0f};
    OutputBuffer outAudioRight{this, "outAudioRight", 0.0f};

    explicit StandardReverb(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    void PrepareForSampleRate() override { AllocateBuffers(); }
    void ResetState() override { ClearBuffers(); }
    void ReserveForSampleRate(float rate) override;

    /** Sizes the five buffers for the current rate and clears them; adopts the reserved ones when they fit. */
    void AllocateBuffers();
    void ClearBuffers() noexcept;

    /** Lengths in frames, as the last block computed them. */
    struct Lengths
    {
        int32_t early[2];
        int32_t line[kLines];
        int32_t allPass[kLines];
    };
    const Lengths& GetLengths() const noexcept { return _lengths; }
    std::size_t BufferLength() const noexcept { return _input.size(); }
    float LineGain(std::size_t line) const noexcept { return _gain[line]; }

private:
    /** Reads "inSize"; new lengths, positions and cleared loop filters. */
    void UpdateSize() noexcept;
    /** Reads "inDecay" and "inHighFreqDecayRatio"; new line gains and damping filters. */
    void UpdateDecay() noexcept;
    /** Reads "inLowFreqCutoff". */
    void UpdateLowCut() noexcept;

    std::vector<float> _input; ///< interleaved left/right
    std::vector<float> _line[kLines];
    std::vector<float> _spareInput; ///< reserved for the next rate, or the buffers it replaced
    std::vector<float> _spareLine[kLines];

    Lengths _lengths{};
    uint32_t _inputWrite = 0;
    uint32_t _tapRead[2] = {};
    uint32_t _lineWrite[kLines] = {};
    uint32_t _allPassPosition[kLines] = {};
    uint32_t _lineRead = 0;

    float _gain[kLines] = {};
    float _dampForward[kLines] = {};  ///< Lc
    float _dampFeedback[kLines] = {}; ///< Mc
    float _highPass[kLines] = {};
    float _previousRaw[kLines] = {};
    float _lowCut = 0.0f;         ///< k
    float _filtered[kLines] = {}; ///< y
    float _scale = 0.0f;
    uint32_t _mask = 0;
};

} // namespace nd4::reference
