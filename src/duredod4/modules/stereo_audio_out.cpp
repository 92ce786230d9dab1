/*
 * Applies the master gain to a stereo pair and passes the limiter, dry/wet and curve controls on,
 * with LEDs for the limiter and the curve. The controls are handled before the audio because the
 * steady-gain path returns early; work that each block needs has to stand above that branch.
 */
#include "duredod4/modules/stereo_audio_out.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/stereo_sources.h"

namespace nd4
{

namespace
{

constexpr float kGainScale = 0.2f; // 5 is unity

float GainFactor(float value) noexcept
{
    // Limits after scaling: 60 scales to 12 and is held at 10, -5 scales to -1 and is held at 0.
    return std::max(std::min(kGainScale * value, StereoAudioOut::kMaximumGainFactor), 0.0f);
}

} // namespace

void StereoAudioOut::ProcessBlock(std::size_t frames) noexcept
{
    const StereoSources sources = StereoSources::Of(inAudioLeft, inAudioRight);
    outAudioLeft.MarkWritten();
    outAudioRight.MarkWritten();

    const float previousGain = inGain.PreviousFirstReadAware();
    const float gain = inGain.Read();

    const float limiter = inLimiterPassthrough.Read() >= kGateThreshold ? kTriggerPulse : 0.0f;
    outLimiterPassthrough.value = limiter;
    outLimiterPassthroughLed.Update(limiter);

    outDryWetPassthrough.value = inDryWetPassthrough.Read();

    // The nearest index; an index is never negative, so a negative (or NaN) selector value counts as index 0.
    const float rounded = std::floor(inDryWetCurvePassthrough.Read() + 0.5f);
    const float index = rounded >= 0.0f ? rounded : 0.0f;
    outDryWetCurvePassthrough.value = index;
    // A selector of 1.5 rounds up to index 2 and lights the third LED. An index of 3 or more is
    // still passed on but matches no LED.
    for (std::size_t k = 0; k < outDryWetCurveLed.size(); ++k)
    {
        outDryWetCurveLed[k].Update(index == static_cast<float>(k) ? kTriggerPulse : 0.0f);
    }

    const float* left = sources.left;
    const float* right = sources.right;
    if (gain == previousGain)
    {
        const float factor = GainFactor(gain);
        for (std::size_t i = 0; i < frames; ++i)
        {
            outAudioLeft.samples[i] = left[i] * factor;
            outAudioRight.samples[i] = right[i] * factor;
        }
        return;
    }
    const float change = gain - previousGain;
    const float count = static_cast<float>(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // The limit acts on each interpolated gain, not on the ramp's ends: 40 to 60 over 4 frames
        // gives 8, 9, 10, 10.
        const float factor = GainFactor(previousGain + static_cast<float>(i) * change / count);
        outAudioLeft.samples[i] = left[i] * factor;
        outAudioRight.samples[i] = right[i] * factor;
    }
}

} // namespace nd4
