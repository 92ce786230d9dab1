#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** The fixed response of a micro filter; the values number the five module types. */
enum class MicroResponse
{
    lowPass = 0,
    highPass = 1,
    bandPass = 2,
    notch = 3,
    allPass = 4,
};

/** A small stereo filter with one fixed response. Both channels share every control and the FM input and keep
    their own state; the class runs them itself rather than holding two mono filters.

    - Cutoff: 261.62558 x 2^"inCutoff" Hz, kept within 0.01 Hz and min(22 kHz, 0.49 x rate).
    - Q: 2^"inQ" limited to 0.01..100.
    - Slope: "inSlope" limited to 0..2 (band-pass and notch 1..2) and rounded, halves away from zero. 0 is a
      one-pole (6 dB per octave), 1 one state-variable section (12 dB), 2 two sections in series (24 dB), each with
      Q' = sqrt(Q) so that the pair keeps the set Q.
    - FM: "inFM" sweeps the cutoff linearly (LinearFmCutoff), the same for both channels.
    - Output: clamped to +-50 (twice host full scale; NaN gives -50), which lights "outClipLed" for the block,
      then multiplied by 2^"inOutputTrim" (limited to -100..+100 dB), ramped across the block. The filter states
      keep the unclamped values.
    - An unconnected channel is not filtered: its state is cleared and its output made silent. With the mono-copy
      flag set and only channel 1 connected, channel 2 copies channel 1.
    - A slope change clears the state in the block it is seen; a pending reset clears it in the first block without
      a slope change (so after construction or Reset the first two blocks start from zero). Cutoff and Q changes
      only recompute the coefficients.
    - NaN on a control reads as the port's default. */
template <std::size_t Channels, MicroResponse Response>
class MicroFilter final : public Module<MicroFilter<Channels, Response>>
{
    static_assert(Channels == 2, "the audio ports are stereo pairs");

public:
    using Base = Module<MicroFilter<Channels, Response>>;

    /** Band-pass and notch have no one-pole form. */
    static constexpr bool kHasOnePole = Response != MicroResponse::bandPass && Response != MicroResponse::notch;
    static constexpr int kLowestSlope = kHasOnePole ? 0 : 1;

    InputVar inCutoff{this, "inCutoff", 1.0f};
    InputVar inQ{this, "inQ", 0.0f};
    InputVar inOutputTrim{this, "inOutputTrim", 0.0f};
    InputVar inSlope{this, "inSlope", 1.0f};
    OutputLed outSlope6Led{this, "outSlope6Led", 0.0f};
    OutputLed outSlope12Led{this, "outSlope12Led", 0.0f};
    OutputLed outSlope24Led{this, "outSlope24Led", 0.0f};
    OutputLed outClipLed{this, "outClipLed", 0.0f};
    InputBuffer inFM{this, "inFM"};
    AudioInputArray<Channels> inAudio{this, "inAudio"};
    AudioOutputArray<Channels> outAudio{this, "outAudio"};

    explicit MicroFilter(float rate) : Base(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    /** Updates the LEDs only: the clip LED decays, the slope LEDs follow "inSlope". */
    void ProcessAlternateBlock(std::size_t frames) noexcept;

    /** Lets a single connected first channel feed the second output too. */
    void SetCopyMonoToSecondChannel(bool on) noexcept { _copyMonoToSecondChannel = on; }

    /** The static cutoff in hertz and its coefficients, as last computed. */
    float CutoffHz() const noexcept { return _cutoffHz; }
    float IntegratorGain() const noexcept { return _integratorGain; }
    float Damping() const noexcept { return _damping; }

private:
    /** Each frame's section under the FM, computed once for every channel. */
    template <typename Section>
    void FillSections(Section* sections, std::size_t frames) const noexcept;
    /** Runs the connected channels listed in `lanes` side by side; true when an output sample was clamped. */
    template <int Slope, bool PerFrame, std::size_t Lanes, typename Section>
    bool Filter(const std::size_t* lanes, const Section* sections, std::size_t frames, float gainStart,
                float gainStep) noexcept;
    template <int Slope>
    bool FilterLanes(const std::size_t* lanes, std::size_t laneCount, std::size_t frames, float gainStart,
                     float gainStep) noexcept;
    void UpdateSlopeLeds(int slope) noexcept;

    float _stage1Low[Channels] = {};
    float _stage1Band[Channels] = {};
    float _stage2Low[Channels] = {};
    float _stage2Band[Channels] = {};
    float _integratorGain = 0.5f;
    float _damping = 1.4142135f;
    float _coefficientRate = 44100.0f;
    float _cutoffHz = 1000.0f;
    bool _copyMonoToSecondChannel = false;
};

extern template class MicroFilter<2, MicroResponse::lowPass>;
extern template class MicroFilter<2, MicroResponse::highPass>;
extern template class MicroFilter<2, MicroResponse::bandPass>;
extern template class MicroFilter<2, MicroResponse::notch>;
extern template class MicroFilter<2, MicroResponse::allPass>;

} // namespace nd4
