/*
 * Processes a stereo pair in one loop that splits the bands, makes the bass mono, and applies
 * width, balance and trim. ProcessBlock first turns the controls into start values and per-sample
 * steps, then updates the crossover, runs the loop and measures clipped copies of the output.
 * Crossover and detectors keep state between blocks. Level reads the detectors, so the LED ladders
 * have to be updated after both have processed the block.
 */
#include "duredod4/modules/stereo_util.h"

#include <cmath>
#include <utility>

#include "duredod4/blocks/cv_change.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/exponential_gain.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/stereo_sources.h"

namespace nd4
{

namespace
{

constexpr float kLedOn = 10.0f;
constexpr float kWidthPerVolt = 0.4f;
constexpr float kWidthLimit = 10.0f;
/** Below this the bass-mono crossover is off. */
constexpr float kLowestCrossoverHz = 1.01f;
constexpr float kMeterClip = 75.0f;
constexpr float kDetectorTimeSeconds = 0.7f;
constexpr float kSmallestMeanSquare = 1.1754944e-38f;
constexpr float kLadderVolts[StereoUtil::kLadderSteps] = {0.25f, 0.62797159f, 1.2529682f, 2.5f, 4.9881558f, 9.9526796f};

float Width(float value) noexcept
{
    // NaN is replaced before the limit, and the scale comes last: 20 is held at 10 and gives a
    // width of 4, while the default 2.5 gives 1.
    return kWidthPerVolt * LimitTo(NumberOr(value, StereoUtil::kDefaultWidth), -kWidthLimit, kWidthLimit);
}

/** Left and right gains of a balance: the side the balance leans to stays at unity. */
struct BalanceGains
{
    float left;
    float right;

    static BalanceGains Of(float balance) noexcept
    {
        const float b = NumberOr(balance, 0.0f);
        // A balance of -2 gives left 1.4 held at 1, and right 0.6.
        return {LimitTo(1.0f - 0.2f * b, 0.0f, 1.0f), LimitTo(1.0f + 0.2f * b, 0.0f, 1.0f)};
    }
};

} // namespace

float StereoUtil::Level(std::size_t side) const noexcept
{
    const float meanSquare = _detectors[side].meanSquare;
    // A mean square below the threshold reads as exact silence. The factor brings the root back to
    // volts, because the detectors are fed samples scaled by kPatchToHostGain.
    return std::fabs(meanSquare) < kSmallestMeanSquare ? 0.0f : kHostToPatchGain * std::sqrt(meanSquare);
}

void StereoUtil::ProcessBlock(std::size_t frames) noexcept
{
    const float rate = this->sampleRate;
    // An empty block gets a step of 0 instead of a division by zero.
    const float step = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;

    const float widthStart = Width(inStereoWidth.PreviousFirstReadAware());
    const float widthStep = (Width(inStereoWidth.Read()) - widthStart) * step;
    const BalanceGains balanceStart = BalanceGains::Of(inBalance.PreviousFirstReadAware());
    const BalanceGains balanceEnd = BalanceGains::Of(inBalance.Read());
    const float leftStep = (balanceEnd.left - balanceStart.left) * step;
    const float rightStep = (balanceEnd.right - balanceStart.right) * step;
    const bool swap = inSwap.Read() >= kGateThreshold;

    const bool bassChanged = HasChanged(inBassMono);
    const float bassHz = PitchToHz(NumberOr(inBassMono.Read(), kDefaultBassMono));
    if (bassChanged)
    {
        // The default setting gives about 1 Hz, below the threshold, so 0 is passed and the
        // crossover stays off.
        _crossover.SetFrequency(bassHz < kLowestCrossoverHz ? 0.0f : bassHz, rate);
    }
    // This has to come before the sample loop, so that the first sample after a reset meets a
    // cleared crossover and detectors set up for the current rate.
    if (resetPending)
    {
        resetPending = false;
        _crossover.Clear();
        for (LevelDetector& detector : _detectors)
        {
            detector.Setup(rate, kDetectorTimeSeconds);
        }
    }

    const float trimStart = GainFromExponent(NumberOr(inOutputTrim.PreviousFirstReadAware(), 0.0f));
    const float trimStep = (GainFromExponent(NumberOr(inOutputTrim.Read(), 0.0f)) - trimStart) * step;

    StereoSources sources = StereoSources::Of(inAudio[0], inAudio[1]);
    if (swap)
    {
        // Exchanging the pointers swaps the channels without moving samples. It happens ahead of
        // the loop, so balance and width act on the swapped sides.
        std::swap(sources.left, sources.right);
    }
    float* left = outAudio[0].samples;
    float* right = outAudio[1].samples;
    float meterLeft[kAudioBufferSize];
    float meterRight[kAudioBufferSize];
    for (std::size_t j = 0; j < frames; ++j)
    {
        const float n = static_cast<float>(j);
        const float width = widthStart + n * widthStep;
        const float trim = trimStart + n * trimStep;
        const float gainLeft = (balanceStart.left + n * leftStep) * trim;
        const float gainRight = (balanceStart.right + n * rightStep) * trim;

        const Crossover::Bands bands = _crossover.Tick(Crossover::Lanes{sources.left[j], sources.right[j]});
        const float mono = 0.5f * (bands.low[0] + bands.low[1]);
        // The mono bass is in the sum twice and absent from the side, so width cannot change it.
        // With mono 0.1, high bands 0.6 and 0.2 and width 1, sum is 1.0 and side 0.4, giving 0.7
        // left and 0.3 right before the gains: mono plus each high band.
        const float sum = mono + bands.high[0] + mono + bands.high[1];
        const float side = (bands.high[0] - bands.high[1]) * width;
        left[j] = gainLeft * 0.5f * (sum + side);
        right[j] = gainRight * 0.5f * (sum - side);
        // Only the copy for the meter is clipped; the output samples keep their full range.
        meterLeft[j] = LimitTo(left[j], -kMeterClip, kMeterClip) * kPatchToHostGain;
        meterRight[j] = LimitTo(right[j], -kMeterClip, kMeterClip) * kPatchToHostGain;
    }
    outAudio[0].MarkWritten();
    outAudio[1].MarkWritten();

    outSwapLed.Update(swap ? kLedOn : 0.0f);
    float meanSquare = 0.0f;
    float peak = 0.0f;
    // Both calls write to the same two locals, which are not read afterwards; Level takes the mean
    // square from each detector instead.
    _detectors[0].Process(meterLeft, frames, meanSquare, peak);
    _detectors[1].Process(meterRight, frames, meanSquare, peak);
    for (std::size_t side = 0; side < 2; ++side)
    {
        const float level = Level(side);
        LedOutputArray<kLadderSteps>& ladder = side == 0 ? outLevelLeftLed : outLevelRightLed;
        for (std::size_t i = 0; i < kLadderSteps; ++i)
        {
            // A level of 3 V reaches the first four thresholds and lights four LEDs.
            ladder[i].Update(level >= kLadderVolts[i] ? kLedOn : 0.0f);
        }
    }
}

} // namespace nd4
