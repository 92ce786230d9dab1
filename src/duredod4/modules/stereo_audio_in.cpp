/*
 * Scales the left and right input by a limited gain that ramps across the block, writes the result
 * to the outputs and meters it there. ProcessBlock has to fill the output buffers before
 * ProcessStereo runs, and ShowLevel comes last because it reads the meter state that call leaves.
 * Construction, a rate change and a reset all set both meters up again.
 */
#include "duredod4/modules/stereo_audio_in.h"

#include <bit>
#include <cstdint>

#include "duredod4/blocks/finite_values.h"

namespace nd4
{

StereoAudioIn::StereoAudioIn(float rate) : Module<StereoAudioIn>(rate)
{
    _left.Setup(rate);
    _right.Setup(rate);
}

void StereoAudioIn::PrepareForSampleRate()
{
    ResetState();
}

void StereoAudioIn::ResetState()
{
    _left.Setup(sampleRate);
    _right.Setup(sampleRate);
}

void StereoAudioIn::ProcessBlock(std::size_t frames) noexcept
{
    resetPending = false;
    const float* left = inAudioLeft.Samples();
    const float* right = inAudioRight.Samples();

    const float previous = inGain.PreviousFirstReadAware();
    const float current = inGain.Read();
    const float count = static_cast<float>(frames);
    // The comparison is by bit pattern, so 0.0 against -0.0 takes the ramp and two identical NaNs
    // take the steady path. With zero frames either division would be by zero, but no loop pass
    // uses the result.
    if (std::bit_cast<std::uint32_t>(previous) == std::bit_cast<std::uint32_t>(current))
    {
        // A gain that stands still: every sample's ramp step below comes out the same as the first one's.
        const float gain = previous + 0.0f * (current - previous) / count;
        const float factor = LimitTo(0.2f * gain, 0.0f, kMaximumGainFactor);
        for (std::size_t i = 0; i < frames; ++i)
        {
            outAudioLeft.samples[i] = left[i] * factor;
            outAudioRight.samples[i] = right[i] * factor;
        }
    }
    else
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            // The ramp begins at the old gain and ends one step before the new one: 5 to 10 over 4
            // frames gives 5, 6.25, 7.5, 8.75, so factors 1, 1.25, 1.5, 1.75.
            const float gain = previous + static_cast<float>(i) * (current - previous) / count;
            const float factor = LimitTo(0.2f * gain, 0.0f, kMaximumGainFactor);
            outAudioLeft.samples[i] = left[i] * factor;
            outAudioRight.samples[i] = right[i] * factor;
        }
    }
    outAudioLeft.MarkWritten();
    outAudioRight.MarkWritten();

    ProcessStereo(_left, outAudioLeft.samples, _right, outAudioRight.samples, frames);
    ShowLevel(_left, outLevelLeftLed, outPeakLeftLed);
    ShowLevel(_right, outLevelRightLed, outPeakRightLed);
}

void StereoAudioIn::ShowLevel(const InputLevelMeter& meter, LedOutputArray<kLadderSize>& ladder,
                              OutputLed& peak) noexcept
{
    const float level = meter.LevelDb();
    for (std::size_t n = 0; n < kLadderSize; ++n)
    {
        // Each LED is tested on its own, so -7 dB lights the first two.
        ladder[n].Update(level >= kLadderThresholds[n] ? OutputLed::kMaxLevel : 0.0f);
    }
    peak.Update(meter.over ? OutputLed::kMaxLevel : 0.0f);
}

} // namespace nd4
