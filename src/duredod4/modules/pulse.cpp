/*
 * Turns a trigger into a rectangular pulse and feeds it through a filter with high-, band- and
 * low-pass outputs. Triggers, restarts and tuning are settled once at the start of the block; the
 * sample loop then counts the pulse down and advances the filter. The count, the height and the
 * filter state carry over, so a pulse can span many blocks.
 */
#include "duredod4/modules/pulse.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{
namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kButterworthK = 1.4142135f;
constexpr float kMaximumPulse = 40.0f;

} // namespace

// The cap at 0.49 of the sample rate keeps the tangent's argument below pi/2, where it blows up
// and changes sign. At 32 kHz a 20 kHz cutoff is tuned as 15680 Hz.
void Pulse::TuneFilter(float cutoffHz) noexcept
{
    filter.SetCoefficients(std::tan(std::min(0.49f * sampleRate, cutoffHz) * kPi / sampleRate), kButterworthK);
}

void Pulse::ProcessBlock(std::size_t frames) noexcept
{
    const float trigPrevious = inTrig.PreviousPlain();
    const float trigCurrent = inTrig.Read();
    const float manualPrevious = inManualTrig.PreviousPlain();
    const float manualCurrent = inManualTrig.Read();
    const bool triggered = ClassifyGate(trigPrevious, trigCurrent) == GateEdge::rising ||
                           ClassifyGate(manualPrevious, manualCurrent) == GateEdge::rising;

    const float boostStart = LimitTo(inFilterGain.PreviousFirstReadAware(), 0.0f, kMaximumBoost);
    const float boostEnd = LimitTo(inFilterGain.Read(), 0.0f, kMaximumBoost);
    const float boostStep = (boostEnd - boostStart) / static_cast<float>(frames);

    const float cutoff = LimitTo(std::exp2(inCutoff.Read()) * kMiddleCHz, 20.0f, 20000.0f);
    const float amplitude = inAmplitude.Read();
    const float dynamics = inDynamics.Read();
    const float lengthVolts = inPulseLength.Read();

    const bool restart = resetPending || restartRequest;
    resetPending = false;

    const bool longMode = inX100.Read() >= kGateThreshold;
    const float lengthFactor = longMode ? 0.1f : 0.001f;
    outX100Led.Update(longMode ? 10.0f : 0.0f);

    // Comes before the trigger branch, so a trigger arriving in the restart block still starts its
    // pulse.
    if (restart)
    {
        restartRequest = false;
        remaining = 0;
        TuneFilter(cutoff);
        filter.ClearState();
    }

    if (triggered)
    {
        outTrigLed.Update(10.0f);
        height = std::max(amplitude, 0.0f) * std::exp2(dynamics);
        TuneFilter(cutoff);
        const float milliseconds = LimitTo(std::exp2(lengthVolts) * 0.001f, 1e-4f, 3600000.0f);
        // The default 206 us is 0.206 ms here; at 48 kHz 0.001 x 48000 x 0.206 = 9.89, rounded to
        // 10 samples. The longest x100 pulse, 1.7e10 samples, needs the 64-bit count.
        const float samples = lengthFactor * sampleRate * milliseconds;
        remaining = samples > 1.0f ? static_cast<std::uint64_t>(samples + 0.5f) : 1;
    }
    else
    {
        outTrigLed.Update(0.0f);
    }

    // Copied only now because the branches above may have retuned or cleared the filter; the state
    // is written back after the loop.
    const float g = filter.g;
    const float gPlusK = filter.gPlusK;
    const float d = filter.d;
    float s1 = filter.s1;
    float s2 = filter.s2;
    float boost = boostStart;
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames; ++i)
    {
        float x = 0.0f;
        if (remaining > 0)
        {
            x = height;
            --remaining;
        }
        const float hp = (x - (gPlusK * s1 + s2)) * d;
        const float bp = s1 + g * hp;
        s1 = g * hp + bp;
        // The tiny offset keeps the filter states from decaying into denormal numbers once the
        // pulse is over.
        const float lp = s2 + 1e-22f + g * bp;
        s2 = g * bp + lp;

        const float gain = std::exp2(boost);
        outPulse.samples[i] = LimitTo(x, 0.0f, kMaximumPulse);
        const float lpOut = outputLimiter.Apply(lp * gain);
        const float hpOut = outputLimiter.Apply(hp * gain);
        const float bpOut = outputLimiter.Apply(bp * gain);
        outLP.samples[i] = lpOut;
        outHP.samples[i] = hpOut;
        outBP.samples[i] = bpOut;
        peak = std::max({peak, lpOut, hpOut, bpOut});
        boost += boostStep;
    }
    filter.s1 = s1;
    filter.s2 = s2;

    const float clipLevel = outputLimiter.upper;
    // Jumps to 2 as soon as the level is passed and grows by 1 per unit: with a level of 20, a
    // peak of 23 gives 5.
    outClipLed.Update(peak > clipLevel ? std::min(peak + 2.0f - clipLevel, 10.0f) : 0.0f);

    outHP.MarkWritten();
    outBP.MarkWritten();
    outLP.MarkWritten();
    outPulse.MarkWritten();
}

} // namespace nd4
