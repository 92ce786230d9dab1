#pragma once

#include <cstddef>

#include "duredod4/blocks/polyphase_oversampler.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Multi-channel waveshaper with three curves, optionally run at four times the rate.

    - "inShape": the curve, the value truncated toward zero: 0 soft symmetric, 1 hard clip at +-10, 2 asymmetric
      (soft above 0, unchanged down to -10, flat at -10 below); any other value passes the signal unshaped.
      A change fades the wet path out over one block with the old curve and in over the next with the new one;
      the first change after a reset is taken at once.
    - Drive: the signal x 2^"inSaturationGain" (limited to 0.0316..1000) x "inInputGain" / 5 of the channel,
      less "inBias" (-20..20) before the curve, the bias added back after it.
    - "inOutputGain" / 5 on the wet path; "inMix" / 10 (0..1) blends wet over dry. Gains, drive, bias and mix
      ramp across the block.
    - "inHighQuality" at 2 or more: the shaper runs between a four-times polyphase interpolator and decimator;
      the output is then 6 frames late, dry path included.
    - LEDs: per channel, lit in a block in which the signal reached the curve's working region; the curve in use;
      high quality on.
    - With the mono-spread flag set, a single connected input feeds both outputs.

    Curves work on a scale of 10 units (the module scale puts host full scale at 25). */
template <std::size_t Channels>
class Saturator final : public Module<Saturator<Channels>>
{
    static_assert(Channels >= 1);

public:
    using Base = Module<Saturator<Channels>>;
    static constexpr std::size_t kCurveCount = 3;

    InputVar inShape{this, "inShape", 0.0f};
    InputVar inBias{this, "inBias", 0.0f};
    InputVar inSaturationGain{this, "inSaturationGain", 0.0f};
    CVInputArray<Channels> inInputGain{this, "inInputGain", 5.0f};
    InputVar inOutputGain{this, "inOutputGain", 5.0f};
    LedOutputArray<Channels> outEffectLed{this, "outEffectLed"};
    InputVar inHighQuality{this, "inHighQuality", 10.0f};
    OutputLed outHighQualityLed{this, "outHighQualityLed", 0.0f};
    LedOutputArray<kCurveCount> outShapeLed{this, "outShapeLed"};
    InputVar inMix{this, "inMix", 10.0f};
    AudioInputArray<Channels> inAudio{this, "inAudio"};
    AudioOutputArray<Channels> outAudio{this, "outAudio"};

    explicit Saturator(float rate) : Base(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    /** Only lets the effect LEDs fade. */
    void ProcessAlternateBlock(std::size_t frames) noexcept;

    /** Empties the oversampling filters. */
    void ResetState() override;

    /** Lets a single connected input feed every output. */
    void SetMonoSpread(bool on) noexcept { _monoSpread = on; }

    /** One curve applied in place to `count` driven samples; true when any reached the working region. */
    static bool Shape(int curve, float* samples, std::size_t count) noexcept;

private:
    static constexpr std::size_t kMaxOversampled = PolyphaseOversampler::kFactor * kAudioBufferSize;

    /** A value moving linearly across the (oversampled) block. */
    struct Ramp
    {
        float start;
        float step;
    };

    struct BlockSettings
    {
        int curve;
        std::size_t factor;
        Ramp wet;
        Ramp drive;
        Ramp outputGain;
        Ramp bias;
        bool keepDry;
        bool fadeIn;
    };

    void ProcessChannel(std::size_t c, std::size_t frames, const BlockSettings& settings) noexcept;

    PolyphaseOversampler _oversamplers[Channels];
    bool _fadeInPending = false;
    bool _monoSpread = false;
    float _work[kMaxOversampled] = {};
    float _dry[kMaxOversampled] = {};
};

extern template class Saturator<2>;

} // namespace nd4
