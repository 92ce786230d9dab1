// The ladder filter channel as it was before the stereo filter ran both channels in one pass, kept to compare
// the sound against.

#include "modules/ladder_and_svf/reference_ladder_filter.h"

#include <cmath>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4::reference
{
namespace
{

constexpr float kPi = 3.1415927f;
/** 15 V of audio is 1.0 inside the filter. */
constexpr float kVoltageScale = 15.0f;
constexpr float kMinimumHz = 0.1f;
constexpr float kMaximumHz = 20000.0f;
/** Every frequency stays below this share of the rate, so its tangent stays finite and positive. */
constexpr float kMaximumRateShare = 0.49f;
constexpr float kFMCornerHz = 10000.0f;
constexpr float kFMDenormalGuard = 1e-22f;

/** Volts beyond which the cutoff is held at its limits anyway; keeps exp2 finite. */
constexpr float kPitchLimit = 40.0f;
/** Gain exponents (drive, output gain) in octaves. */
constexpr float kGainExponentLimit = 20.0f;
/** Far beyond any use: they only turn infinities into numbers, so ramps and products stay finite. */
constexpr float kSlopeLimit = 1e30f;
constexpr float kFMAmountLimit = 1e6f;
constexpr float kFMSignalLimit = 1e6f;

constexpr float kFeedbackPerVolt = 0.4f;
constexpr float kLowFeedbackLimit = 4.3f;   ///< up to 2.5 kHz
constexpr float kHighFeedbackLimit = 4.01f; ///< from 10 kHz
constexpr float kFeedbackLimitAtZeroVolts = 4.772171f;
constexpr float kFeedbackLimitPerVolt = 0.14499998f;

constexpr int kMaxIterations = 10;
constexpr float kSolvedStep = 0.00001f;
constexpr float kClipStart = 1.5f;

constexpr std::uint64_t kNoiseMultiplier = 279470273u;
constexpr std::uint64_t kNoiseModulus = 4294967291u;
constexpr float kNoiseScale = 5.9604643e-13f;

/** The slope blend, 0..3 stages, when the ramped value lies outside it: folds back like a triangle of period 6. */
float FoldSlope(float z) noexcept
{
    const float m = std::fmod(std::fabs(z), 6.0f);
    return m > 3.0f ? 6.0f - m : m;
}

/** A control read in volts: NaN as 0 V, then limited. */
float Control(float v, float lo, float hi) noexcept
{
    return LimitTo(NumberOr(v, 0.0f), lo, hi);
}

/** Advances the noise generator; the result stays below 1e-5. */
float NextNoise(std::uint32_t& state) noexcept
{
    state = static_cast<std::uint32_t>(state * kNoiseMultiplier % kNoiseModulus);
    return static_cast<float>(state & 0xffffffu) * kNoiseScale;
}

/** Stage outputs of one solved sample. */
struct Stages
{
    float y1c; ///< first stage after the soft clipper
    float y2;
    float y3;
    float y4;
};

/** Solves the feedback loop for input x, feedback k and stage gain G, and advances the stages. */
Stages Tick(LadderFilter::LoopState& loop, float x, float k, float G) noexcept
{
    // Each stage is y = t x input + h x state, so the fourth stage is an affine function of the clipped first:
    // y4 = t^3 y1c + rest. The iteration only walks that short path; the middle stages are taken once at the end.
    const float h = 1.0f / (1.0f + G);
    const float t = G * h;
    const float t2 = t * t;
    const float loopGain = k * t2 * t2; // k G^4 / (1 + G)^4
    const float firstFree = (x * G + loop.s1) * h;
    const float firstPerW = k * t;
    const float secondFree = loop.s2 * h;
    const float thirdFree = loop.s3 * h;
    const float fourthFree = loop.s4 * h;
    const float fourthPerFirst = t2 * t;
    const float fourthRest = (secondFree * t + thirdFree) * t + fourthFree;

    float w = loop.estimate;
    float previousStep = 0.0f;
    float y1c = 0.0f;
    float y4 = 0.0f;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        const float y1 = firstFree - firstPerW * w;
        float slope; // of the clipper at y1
        if (std::fabs(y1) >= kClipStart)
        {
            y1c = y1 > 0.0f ? 1.0f : -1.0f;
            slope = 0.0f;
        }
        else
        {
            const float square = y1 * y1;
            y1c = y1 - 0.14814815f * square * y1;
            slope = 1.0f - 0.44444445f * square;
        }
        // The reciprocal is ready before y4, so it costs no time on the loop's path.
        const float inverse = 1.0f / (1.0f + slope * loopGain);
        y4 = y1c * fourthPerFirst + fourthRest;
        float step = (y4 - w) * inverse;
        // A step that reverses the previous one is halved, which damps a solve that would swing about the answer.
        if ((previousStep < 0.0f && step > 0.0f) || (previousStep > 0.0f && step < 0.0f))
        {
            step *= 0.5f;
        }
        w += step;
        previousStep = step;
        if (std::fabs(step) <= kSolvedStep)
        {
            break;
        }
    }

    const float y2 = y1c * t + secondFree;
    const float y3 = y2 * t + thirdFree;
    const float g = 2.0f * G;
    loop.s1 += g * (x - k * w - y1c);
    loop.s2 += g * (y1c - y2);
    loop.s3 += g * (y2 - y3);
    loop.s4 += g * (y3 - y4);
    loop.estimate = w;
    return {y1c, y2, y3, y4};
}

} // namespace

LadderFilter::LadderFilter(float rate) : Module<LadderFilter>(rate)
{
    // A fixed start, the same in every run; any value that is not 0 modulo the prime keeps the generator running.
    noiseState = 0x6A09E667u;
    PrepareForSampleRate();
}

void LadderFilter::PrepareForSampleRate()
{
    if (0.45f * sampleRate >= kFMCornerHz)
    {
        fmPole = std::exp(-kTwoPi * kFMCornerHz / sampleRate);
        fmPoleComplement = 1.0f - fmPole;
    }
    else
    {
        fmPole = 0.0f;
        fmPoleComplement = 1.0f;
    }
    fmState = 0.0f;
}

void LadderFilter::ResetState()
{
    fmState = 0.0f;
    loop = LoopState{};
}

void LadderFilter::ProcessAlternateBlock(std::size_t) noexcept
{
    loop = LoopState{};
}

void LadderFilter::ProcessBlock(std::size_t frames) noexcept
{
    const float rate = sampleRate;

    const float c = Control(inCutoff.Read(), -kPitchLimit, kPitchLimit);
    const float ceilingHz = kMaximumHz < kMaximumRateShare * rate ? kMaximumHz : kMaximumRateShare * rate;
    const float f = LimitTo(PitchToHz(c), kMinimumHz, ceilingHz);

    const float k0 = LimitTo(kFeedbackPerVolt * inEmphasis.Read(), 0.0f, kLowFeedbackLimit);

    const float slopeStart = 0.3f * Control(inSlope.PreviousFirstReadAware(), -kSlopeLimit, kSlopeLimit);
    const float slopeEnd = 0.3f * Control(inSlope.Read(), -kSlopeLimit, kSlopeLimit);

    const float fmAmount = LimitTo(0.1f * inFMAmount.Read(), 0.0f, kFMAmountLimit);

    const float gainStart =
        std::exp2(Control(inOutputGain.PreviousFirstReadAware(), -kGainExponentLimit, kGainExponentLimit));
    const float gainEnd = std::exp2(Control(inOutputGain.Read(), -kGainExponentLimit, kGainExponentLimit));

    const float driveStart = std::exp2(Control(driveScale * NumberOr(inDrive.PreviousFirstReadAware(), 0.0f),
                                               -kGainExponentLimit, kGainExponentLimit));
    const float driveEnd =
        std::exp2(Control(driveScale * NumberOr(inDrive.Read(), 0.0f), -kGainExponentLimit, kGainExponentLimit));

    // Full FM depth up to middle C, falling to 0.4 three octaves above.
    const float fmDepth = LimitTo(5.0f - c, 2.0f, 5.0f) * 0.2f * fmAmount;

    const float* in = inAudio.Samples();
    const float* fm = inFM.Samples();
    outAudio.MarkWritten();
    outFilter24.MarkWritten();
    outFilter18.MarkWritten();
    outFilter12.MarkWritten();
    outFilter6.MarkWritten();

    const float g0 = 2.0f * std::tan(kPi * f / rate);
    const float gMin = 2.0f * std::tan(kPi * kMinimumHz / rate);
    const float gMax = 2.0f * std::tan(kPi * ceilingHz / rate);

    const float kLimit =
        LimitTo(kFeedbackLimitAtZeroVolts - kFeedbackLimitPerVolt * c, kHighFeedbackLimit, kLowFeedbackLimit);
    const float k = k0 < kLimit ? k0 : kLimit;

    BlockRamp slope(slopeStart, slopeEnd, frames);
    BlockRamp gain(gainStart, gainEnd, frames);
    BlockRamp drive(driveStart, driveEnd, frames);
    // The loop works on local copies: the outputs live in this object too, and would otherwise force every state
    // through memory on each sample.
    LoopState state = loop;
    std::uint32_t noise = noiseState;
    float peak = 0.0f;
    float l = fmState;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Limiting the input rather than the state keeps the limit off the recursion's path.
        const float fmIn = LimitTo(NumberOr(fm[i], 0.0f), -kFMSignalLimit, kFMSignalLimit);
        l = fmPole * l + (fmPoleComplement * fmIn + kFMDenormalGuard);
        float gi = g0;
        if (fmDepth != 0.0f)
        {
            gi = LimitTo(g0 * std::exp2(fmDepth * l), gMin, gMax);
        }
        const float G = 0.5f * gi;

        const float x = (in[i] * drive.Next() + NextNoise(noise)) / kVoltageScale;
        const Stages y = Tick(state, x, k, G);

        float z = slope.Next();
        if (z < 0.0f || z > 3.0f)
        {
            z = FoldSlope(z);
        }
        float o;
        if (z < 1.0f)
        {
            o = y.y2 + (1.0f - z) * (y.y1c - y.y2);
        }
        else if (z < 2.0f)
        {
            o = y.y3 + (2.0f - z) * (y.y2 - y.y3);
        }
        else
        {
            o = y.y4 + (3.0f - z) * (y.y3 - y.y4);
        }

        const float out = kVoltageScale * gain.Next();
        outAudio.samples[i] = out * o;
        outFilter24.samples[i] = out * state.estimate;
        outFilter18.samples[i] = out * y.y3;
        outFilter12.samples[i] = out * y.y2;
        outFilter6.samples[i] = out * y.y1c;

        const float magnitude = std::fabs(o);
        peak = magnitude > peak ? magnitude : peak;
    }
    loop = state;
    noiseState = noise;
    fmState = l;

    // Lights from a blend peak of 0.5 inside the filter, full at 0.9.
    outFilterClipLed.Update(frames > 0 ? 25.0f * peak - 12.5f : -12.5f);
}

} // namespace nd4::reference
