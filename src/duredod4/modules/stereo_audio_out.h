#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Output stage of the patch's Output module: master volume on a stereo signal, plus the pass-through controls of
    the fixed output chain.

    - "outAudioLeft"/"outAudioRight" = the inputs times "inGain" / 5, the factor clamped to 0..10 and ramped
      linearly across the block. A single connected input feeds both sides.
    - "outLimiterPassthrough" = 10 while "inLimiterPassthrough" is 2 or more, else 0; its LED follows.
    - "outDryWetPassthrough" copies "inDryWetPassthrough".
    - "outDryWetCurvePassthrough" = the curve selector rounded to an index (negative values count as 0); LED n of
      "outDryWetCurveLed" is lit while the index is n - 1.
    - "inEffectAmount1"/"inEffectAmount2" only carry panel links and host automation; the body never reads them. */
class StereoAudioOut final : public Module<StereoAudioOut>
{
public:
    InputBuffer inAudioLeft{this, "inAudioLeft"};
    InputBuffer inAudioRight{this, "inAudioRight"};
    OutputBuffer outAudioLeft{this, "outAudioLeft", 0.0f};
    OutputBuffer outAudioRight{this, "outAudioRight", 0.0f};
    InputVar inGain{this, "inGain", 5.0f};
    InputVar inEffectAmount1{this, "inEffectAmount1", 0.0f};
    InputVar inEffectAmount2{this, "inEffectAmount2", 0.0f};
    InputVar inLimiterPassthrough{this, "inLimiterPassthrough", 0.0f};
    OutputVar outLimiterPassthrough{this, "outLimiterPassthrough", 0.0f};
    OutputLed outLimiterPassthroughLed{this, "outLimiterPassthroughLed", 0.0f};
    InputVar inDryWetPassthrough{this, "inDryWetPassthrough", 10.0f};
    OutputVar outDryWetPassthrough{this, "outDryWetPassthrough", 10.0f};
    InputVar inDryWetCurvePassthrough{this, "inDryWetCurvePassthrough", 1.0f};
    OutputVar outDryWetCurvePassthrough{this, "outDryWetCurvePassthrough", 1.0f};
    LedOutputArray<3> outDryWetCurveLed{this, "outDryWetCurveLed"};

    /** Largest master gain factor ("inGain" 50 and above). */
    static constexpr float kMaximumGainFactor = 10.0f;

    explicit StereoAudioOut(float rate) : Module<StereoAudioOut>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

} // namespace nd4
