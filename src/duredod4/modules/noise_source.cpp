/*
 * Produces sparse random values and filters them into an audio stream and a once-per-block CV.
 * ProcessBlock turns the knobs into probabilities, cutoffs and gains, handles a pending reset,
 * renders the audio, and then makes the CV from a further draw. Both streams take words from the
 * same generator, so the number of audio ticks in a block decides which word the CV gets.
 */
#include "duredod4/modules/noise_source.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/seeded_random.h"

namespace nd4
{
namespace
{

constexpr float kTwoToMinus32 = 2.3283064e-10f;
constexpr float kTenTimesTwoToMinus32 = 2.3283064e-09f;
constexpr float kPi = 3.1415927f;
constexpr float kMaximumGain = 100.0f;
constexpr float kTicksPerSecond = 40000.0f;
constexpr float kMaximumTickIncrement = 0.95f;
constexpr float kLowpassBypassHz = 19999.0f;
constexpr float kCVHighpassMinimumHz = 8.001f;
constexpr float kCVMiddleCHz = 13.081279f; // middle C / 20: the CV filters sit one twentieth lower

/** g of an audio-rate section. */
float AudioCoefficient(float hz, float rate) noexcept
{
    // Tangent prewarping of the cutoff. The limit of 0.49 times the rate keeps the angle below
    // pi/2, where the tangent diverges.
    return std::tan(std::min(0.49f * rate, hz) * kPi * (1.0f / rate));
}

/** g of a block-rate section. */
float BlockRateCoefficient(float hz, float blockRate) noexcept
{
    return std::tan(std::min(0.49f * blockRate, hz) * kPi / blockRate);
}

} // namespace

NoiseSource::NoiseSource(float rate) : Module<NoiseSource>(rate), generator(MakeSeededGenerator()) {}

float NoiseSource::Draw(std::uint32_t& word) noexcept
{
    word = static_cast<std::uint32_t>(generator());
    // Converting the word to float rounds it, so the topmost words give exactly 1.
    return static_cast<float>(word) * kTwoToMinus32;
}

float NoiseSource::DrawHeldValue(float probability) noexcept
{
    std::uint32_t word = 0;
    const float u = Draw(word);
    if (u < probability)
    {
        // One draw serves twice: given u < p, u / p is itself uniform, so it also supplies the
        // value. With p = 0.25 and u = 0.1 the result is 10 x 0.4 - 5 = -1 V.
        return static_cast<float>(10.0 * static_cast<double>(u) / static_cast<double>(probability) - 5.0);
    }
    return 0.0f;
}

void NoiseSource::ProcessBlock(std::size_t frames) noexcept
{
    const float density = std::min(inDensity.Read() * 0.1f, 1.0f);
    // Exponential from about 2.27e-5 at 0 V to about 1 at 10 V; at 40000 ticks per second the low
    // end gives roughly 0.9 events per second.
    const float probability = static_cast<float>(std::exp(static_cast<double>(10.694215f * density)) * 2.2675737e-05);

    const float highpassVolts = inHighpassFreq.Read();
    const float lowpassVolts = inLowpassFreq.Read();
    const float highpassHz = std::exp2(highpassVolts) * kMiddleCHz;
    const float lowpassHz = std::exp2(lowpassVolts) * kMiddleCHz;
    // The damping is 1 / Q with Q = 2^volts, so -0.5 gives Q 0.707 and a damping of 1.414.
    const float highpassK = 1.0f / std::exp2(inHighpassQ.Read());
    const float lowpassK = 1.0f / std::exp2(inLowpassQ.Read());

    const float gainStart = std::min(std::exp2(inOutputLevel.PreviousFirstReadAware()), kMaximumGain);
    const float gainEnd = std::min(std::exp2(inOutputLevel.Read()), kMaximumGain);

    if (resetPending)
    {
        resetPending = false;
        for (LimitedSvfSection* section : {&audioHighpass, &audioLowpass, &cvHighpass, &cvLowpass})
        {
            section->ClearState();
        }
        heldValue = DrawHeldValue(probability);
        tickPhase = 0.0f;
        // Set only on a reset, so a changed sample rate reaches the tick clock with the next one.
        // At 48 kHz it is 0.833, five ticks in six samples; below about 42.1 kHz the cap applies.
        tickIncrement = std::min(kTicksPerSecond / sampleRate, kMaximumTickIncrement);
    }

    // A block of no frames draws nothing and leaves the CV value: its block rate would be infinite.
    if (frames == 0)
    {
        return;
    }

    audioHighpass.SetCoefficients(AudioCoefficient(highpassHz, sampleRate), highpassK);
    audioLowpass.SetCoefficients(AudioCoefficient(lowpassHz, sampleRate), lowpassK);
    const bool lowpassActive = lowpassHz < kLowpassBypassHz;

    BlockRamp gain(gainStart, gainEnd, frames);
    float* out = outNoise.samples;
    for (std::size_t i = 0; i < frames; ++i)
    {
        tickPhase += tickIncrement;
        // Taken before the tick, so a newly drawn value is first heard one sample later.
        const float x = heldValue;
        if (tickPhase > 1.0f)
        {
            heldValue = DrawHeldValue(probability);
            // A single subtraction is enough because the increment stays below 1; the remainder
            // keeps the average tick rate exact.
            tickPhase -= 1.0f;
        }
        float y = audioHighpass.Tick(x).hp;
        if (lowpassActive)
        {
            y = audioLowpass.Tick(y).lp;
        }
        out[i] = y * gain.Next();
    }
    outNoise.MarkWritten();

    // One CV value per block, with its own event probability at the block rate.
    const float blockRate = sampleRate * (1.0f / static_cast<float>(frames));
    const float logRate = std::log(blockRate);
    // Equals blockRate^(density - 1): 1 at full density and one event per second on average at 0
    // V. At 750 blocks per second and 5 V it is about 0.037.
    const float cvProbability = static_cast<float>(std::exp(static_cast<double>(density * logRate))) / blockRate;
    std::uint32_t word = 0;
    const float u = Draw(word);
    // Returning here also skips the CV filters, so their state advances only in blocks that have
    // an event.
    if (u >= cvProbability)
    {
        outNoiseCV.value = 0.0f;
        return;
    }
    float x = static_cast<float>(word) * kTenTimesTwoToMinus32 / cvProbability - 5.0f;
    if (highpassHz >= kCVHighpassMinimumHz)
    {
        cvHighpass.SetCoefficients(BlockRateCoefficient(std::exp2(highpassVolts) * kCVMiddleCHz, blockRate), highpassK);
        x = cvHighpass.Tick(x).hp;
    }
    const float cvLowpassHz = std::exp2(lowpassVolts) * kCVMiddleCHz;
    // At 750 blocks per second, 5 V puts the CV cutoff near 419 Hz, above the 375 Hz limit, so the
    // section is skipped.
    if (lowpassHz < kLowpassBypassHz && cvLowpassHz <= 0.5f * blockRate)
    {
        cvLowpass.SetCoefficients(BlockRateCoefficient(cvLowpassHz, blockRate), lowpassK);
        x = cvLowpass.Tick(x).lp;
    }
    outNoiseCV.value = x * gainEnd;
}

} // namespace nd4
