#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "duredod4/blocks/soft_limiter.h"
#include "duredod4/blocks/trapezoidal_one_pole.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Multi-channel delay: `Channels` independent lines sharing one set of controls, each long enough for
    `MaxSeconds` seconds.

    - "inDelayTime": 2^v seconds, ramped linearly across the block. The shortest delay is one block; the longest
      keeps all three interpolation taps inside the written history (the line length less three frames).
    - Reading: quadratic interpolation through three neighbouring taps, evaluated half a sample behind the newest,
      so the effective delay is D + 0.5 frames.
    - "inFeedbackAmount": v / 10, limited to 0..1, ramped. Each channel feeds back its own output of the previous
      block, or its "inFeedbackSignal" while that is connected, added at the line position of the frame it belongs
      to, so the loop time equals the delay.
    - Both writes pass a soft limiter: straight up to +-30, then bending towards +-40.
    - "inLowPassCutoff" / "inHighPassCutoff": 261.62558 x 2^v Hz one-pole stages after the read; the low-pass is
      bypassed from 21000 Hz up and the high-pass at 15.1 Hz and below. Their states run even when bypassed.
    - Clear ("inClearJack" or "inClearSwitch" at 2 or more, held level, or a reset): every sample written so far
      reads as 0 from then on. It costs O(1): the lines are never rewritten, the count of current frames restarts.
    - "inFeedbackCompensation" at 2 or more shortens the delay by one block (not on the module's panel).

    Lines are sized when the rate is set; processing allocates nothing. Non-finite control values fall back to
    the nearest end of their range (a NaN delay to the shortest). */
template <int MaxSeconds, std::size_t Channels>
class AudioDelay final : public Module<AudioDelay<MaxSeconds, Channels>>
{
    static_assert(MaxSeconds > 0 && Channels >= 1);

public:
    using Base = Module<AudioDelay<MaxSeconds, Channels>>;

    /** Longest line, whatever the rate: 20 s at 384 kHz fits. */
    static constexpr std::uint64_t kMaxLineLength = std::uint64_t{1} << 23;
    /** Frames the read may reach back at most, below the line length: the three taps stay in written history. */
    static constexpr std::uint64_t kTapSpan = 3;

    AudioInputArray<Channels> inSignal{this, "inSignal"};
    AudioInputArray<Channels> inFeedbackSignal{this, "inFeedbackSignal"};
    AudioOutputArray<Channels> outDelayedSignal{this, "outDelayedSignal"};
    InputVar inDelayTime{this, "inDelayTime", 0.0f};
    InputVar inFeedbackAmount{this, "inFeedbackAmount", 0.0f};
    InputVar inLowPassCutoff{this, "inLowPassCutoff", 6.393856f};     ///< 22000 Hz: bypassed
    InputVar inHighPassCutoff{this, "inHighPassCutoff", -4.1244693f}; ///< 15 Hz: bypassed
    InputVar inFeedbackCompensation{this, "inFeedbackCompensation", 0.0f};
    InputVar inClearJack{this, "inClearJack", 0.0f};
    InputVar inClearSwitch{this, "inClearSwitch", 0.0f};
    OutputLed outClearLed{this, "outClearLed", 0.0f};
    OutputLed outFeedbackCompensationLed{this, "outFeedbackCompensationLed", 0.0f};

    explicit AudioDelay(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Sizes the lines for the rate and empties them; adopts the reserved storage when it fits, else allocates. */
    void PrepareForSampleRate() override;
    void ReserveForSampleRate(float rate) override;

    std::uint64_t LineLength() const noexcept { return _length; }
    std::uint64_t WritePosition() const noexcept { return _write; }

    /** The soft limit of both writes. */
    static float Limit(float v) noexcept { return kWriteLimiter.Apply(v); }

private:
    static constexpr SoftLimiter kWriteLimiter{100.0f, 20.0f, 40.0f, 100.0f, -20.0f, -40.0f, 30.0f, -30.0f};

    /** A one-pole stage's section and the cutoff it was made for. */
    struct Stage
    {
        TrapezoidalOnePole section;
        float hz = 0.0f; ///< the cutoff asked for, which also decides the bypass
        float cutoff = 0.0f;
        float state[Channels] = {};
    };

    /** Length of the lines at a rate: a power of two. */
    static std::uint64_t LengthFor(float sampleRate) noexcept;
    /** 2^exponent seconds; the last exponent's time is kept, as both ends of a block's ramp mostly repeat it. */
    float TimeFor(float exponent) noexcept;
    float DelayFrames(float seconds, std::size_t frames, bool compensate) const noexcept;
    void UpdateStage(Stage& stage, float cutoffHz) const noexcept;
    /** One block of every channel: in stages when no tap meets a cleared sample and no input is one of the
        outputs, else frame by frame. */
    void ProcessChannels(std::size_t frames, float delayStart, float delayEnd, float feedbackStart, float feedbackStep,
                         bool lowPassOn, bool highPassOn) noexcept;
    /** What every channel of one block shares: the feedback gain, the taps' distances and weights per frame. */
    struct Plan;
    /** Frame by frame, every channel in one loop: any delay, cleared samples, inputs wired from the outputs. */
    void ProcessFrames(const Plan& plan) noexcept;
    /** The values to write for the whole block first, then one loop of taps, writes and filters. */
    void ProcessStages(const Plan& plan) noexcept;

    std::uint64_t _length = 0;
    std::uint64_t _mask = 0;
    std::uint64_t _write = 0;
    std::vector<float> _lines[Channels];
    std::vector<float> _spareLines[Channels]; ///< reserved for the next rate, or the storage it replaced
    /** Frames written since the last clear, up to the line length: the positions at most this far behind the
        write position hold current samples, every older one reads as 0. */
    std::uint64_t _current = 0;
    float _feedback[Channels][kAudioBufferSize] = {};
    Stage _lowPass;
    Stage _highPass;
    float _timeExponent = 0.0f;
    float _time = 1.0f;
};

extern template class AudioDelay<20, 2>;

} // namespace nd4
