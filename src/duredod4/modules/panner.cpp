/*
 * Spreads one audio input over two outputs with gains set by a pan voltage and one of three pan
 * laws. ProcessBlock computes the gains at both ends of the block with GainsOf and interpolates
 * them linearly per frame. When the modulation input is fed, a separate loop shifts those gains by
 * its signal.
 */
#include "duredod4/modules/panner.h"

#include <cmath>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/hybrid_input.h"

namespace nd4
{

namespace
{

constexpr float kLedOn = 10.0f;
constexpr float kQuarterPi = 0.78539819f;
/** Modulation shift per volt, per unit of the summed gains. */
constexpr float kModulationPerVolt = 0.1f;

} // namespace

int Panner::LawOf(float curve) noexcept
{
    // Rounds to the nearest law, halves upwards: 0.5 gives 1 and 1.5 gives 2. Limiting first keeps
    // the result within 0..2.
    return static_cast<int>(std::floor(LimitTo(curve, 0.0f, 2.0f) + 0.5f));
}

Panner::Gains Panner::GainsOf(float pan, int law) noexcept
{
    // Maps -5..5 V to -1..1.
    const float q = 0.2f * pan;
    switch (law)
    {
    case kLinear: {
        const float p = LimitTo(q, -1.0f, 1.0f);
        return {0.5f - 0.5f * p, 0.5f + 0.5f * p};
    }
    case kEqualPower: {
        // The angle runs from 0 to pi/2, so the squared gains sum to 1; the centre gives 0.707
        // each.
        const float angle = (LimitTo(q, -1.0f, 1.0f) + 1.0f) * kQuarterPi;
        return {std::cos(angle), std::sin(angle)};
    }
    default:
        // Only the far side is attenuated: 2.5 V gives 0.5 left and 1 right, and the centre leaves
        // both at 1.
        return {LimitTo(1.0f - q, 0.0f, 1.0f), LimitTo(1.0f + q, 0.0f, 1.0f)};
    }
}

void Panner::ProcessBlock(std::size_t frames) noexcept
{
    const int law = LawOf(inPanCurve.Read());
    for (int k = 0; k < 3; ++k)
    {
        outPanCurveLed[static_cast<std::size_t>(k)].Update(law == k ? kLedOn : 0.0f);
    }

    // Both ends use the current law, so a pan move is ramped but a law change takes effect at
    // once.
    const Gains from = GainsOf(inPan.PreviousFirstReadAware(), law);
    const Gains to = GainsOf(inPan.Read(), law);
    // Avoids dividing by zero in an empty block.
    const float n = frames > 0 ? static_cast<float>(frames) : 1.0f;
    const float stepL = (to.left - from.left) / n;
    const float stepR = (to.right - from.right) / n;

    const float* x = inAudio.Samples();
    float* outL = outAudio[0].samples;
    float* outR = outAudio[1].samples;
    outAudio[0].MarkWritten();
    outAudio[1].MarkWritten();

    if (IsFed(inAudioModulation))
    {
        const float* m = inAudioModulation.Samples();
        const std::size_t mStep = inAudioModulation.ReadStep();
        for (std::size_t k = 0; k < frames; ++k)
        {
            const float kf = static_cast<float>(k);
            const float left = from.left + kf * stepL;
            const float right = from.right + kf * stepR;
            // With the linear law centred the gains sum to 1, so 5 V shifts by 0.5 and moves the
            // sound fully right. The shift can leave 0..1, hence the limits below.
            const float j = (left + right) * kModulationPerVolt * m[k * mStep];
            outL[k] = LimitTo(left - j, 0.0f, 1.0f) * x[k];
            outR[k] = LimitTo(right + j, 0.0f, 1.0f) * x[k];
        }
        return;
    }
    for (std::size_t k = 0; k < frames; ++k)
    {
        const float kf = static_cast<float>(k);
        // No limit is needed, as both end gains already lie within 0..1.
        outL[k] = (from.left + kf * stepL) * x[k];
        outR[k] = (from.right + kf * stepR) * x[k];
    }
}

} // namespace nd4
