/*
 * Measures one side's level and overload sample by sample. Setup derives the coefficients from the
 * rate and clears the state, so it has to run before Process, which otherwise works with zero
 * coefficients. Process carries the mean square and peak state from block to block, and LevelDb
 * turns the mean square into decibels on request.
 */
#include "modules/effect_kernels/reference_input_level_meter.h"

#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4::reference
{

void InputLevelMeter::Setup(float rate) noexcept
{
    sampleRate = rate;
    powerCoefficient = 1.4285715f * kTwoPi / rate;
    attackCoefficient = 100.0f * kTwoPi / rate;
    releaseCoefficient = 0.1f * kTwoPi / rate;
    meanSquare = 0.0f;
    inputLimit = kInputLimit;
    peakIntegrator = 0.0f;
    peakEnvelope = 0.0f;
    over = false;
}

void InputLevelMeter::Process(const float* samples, std::size_t frames) noexcept
{
    constexpr float kGuard = 1e-22f;
    float m = meanSquare;
    float s = peakIntegrator;
    float e = peakEnvelope;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float y = NumberOr(samples[i], 0.0f);
        const float h = LimitTo(y, -inputLimit, inputLimit) * kPatchToHostGain;
        const float magnitude = std::fabs(h);
        const float d = magnitude > e ? (magnitude - e) * attackCoefficient : -e * releaseCoefficient;
        // Uses s from before this sample's update, giving old s + d / 2. Swapping this line with
        // the next would give old s + 3d / 2.
        e = static_cast<float>(static_cast<double>(s) + static_cast<double>(kGuard) + 0.5 * static_cast<double>(d));
        s = s + d;
        m = m + kGuard + (h * h - m) * powerCoefficient;
    }
    meanSquare = m;
    peakIntegrator = s;
    peakEnvelope = e;
    over = e >= 1.0f;
}

float InputLevelMeter::LevelDb() const noexcept
{
    // Keeps zero out of the logarithm. The result joins smoothly: 1e-20 gives -200 + 20 = -180,
    // the silent level.
    if (static_cast<double>(meanSquare) >= 1e-20)
    {
        const float db = 10.0f * std::log10(meanSquare);
        return (db > -200.0f ? db : -200.0f) + 20.0f;
    }
    return kSilentLevel;
}

} // namespace nd4::reference
