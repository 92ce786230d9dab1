#include "duredod4/modules/vorrel_filter.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{

namespace
{

using Data = VorrelResonatorData;

constexpr float kMaxObject = static_cast<float>(Data::kObjects - 1);
constexpr float kPi = 3.1415927f;
constexpr float kGuard = 1e-22f;
/** Gain and resonance exponents are kept within +-24 octaves, where every coefficient stays finite. */
constexpr float kExponentLimit = 24.0f;

/** x within lo..hi; a non-finite x takes lo. */
float FiniteWithin(float x, float lo, float hi) noexcept
{
    return std::isfinite(x) ? std::clamp(x, lo, hi) : lo;
}

float Exp2Limited(float exponent) noexcept
{
    return std::exp2(LimitTo(exponent, -kExponentLimit, kExponentLimit));
}

/** Where an object coordinate falls between two objects: the lower one and the upper one's weight. */
struct ObjectBlend
{
    std::size_t lower;
    float weight;

    static ObjectBlend At(float coordinate) noexcept
    {
        const float a = FiniteWithin(coordinate, 0.0f, kMaxObject);
        const std::size_t e = static_cast<std::size_t>(a);
        float t = a - static_cast<float>(e);
        if (e == 3)
        {
            t *= t; // the string turns into the bar along a square law
        }
        return {e, t};
    }

    template <typename Read>
    float Of(Read read) const noexcept
    {
        const float here = read(lower);
        return weight == 0.0f ? here : (1.0f - weight) * here + weight * read(lower + 1);
    }
};

} // namespace

VorrelFilter::VorrelFilter(float rate) : Module<VorrelFilter>(rate)
{
    (void)Data::Get();
}

float VorrelFilter::MaxBandHz(float rate) noexcept
{
    return std::min(0.45f * rate, 20000.0f);
}

VorrelFilter::Ratios VorrelFilter::InterpolateModeRatios(float object) noexcept
{
    const Data& data = Data::Get();
    const ObjectBlend blend = ObjectBlend::At(object);
    Ratios ratios{};
    for (std::size_t i = 0; i < kBands; ++i)
    {
        ratios[i] = blend.Of([&](std::size_t n) { return data.object(n).ratios[i]; });
    }
    return ratios;
}

VorrelFilter::Gains VorrelFilter::InterpolateKernel(float object, float position, std::size_t count,
                                                    bool normalise) noexcept
{
    const Data& data = Data::Get();
    const ObjectBlend blend = ObjectBlend::At(object);
    float p = FiniteWithin(position, 0.0f, 1.0f);
    p = p > 0.5f ? 1.0f - p : p;
    const float r = Data::kRowsPerPosition * p;
    const std::size_t row = std::min(static_cast<std::size_t>(r), Data::kRows - 1);
    const float c = r - static_cast<float>(row);

    Gains gains{};
    count = std::min(count, kBands);
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        gains[i] = blend.Of([&](std::size_t n) {
            const auto& rows = data.object(n).amplitudes;
            return c == 0.0f ? rows[row][i] : (1.0f - c) * rows[row][i] + c * rows[row + 1][i];
        });
        sum += gains[i];
    }
    if (normalise && sum != 0.0f)
    {
        const float scale = data.ReferenceGain() / sum;
        for (std::size_t i = 0; i < count; ++i)
        {
            gains[i] *= scale;
        }
    }
    return gains;
}

void VorrelFilter::UpdateBands(float baseHz, float resonance, const Ratios& ratios) noexcept
{
    const float rate = sampleRate;
    const float highest = MaxBandHz(rate);
    const float tangentLimit = 0.49f * rate;
    for (std::size_t j = 0; j < kBands; ++j)
    {
        float w = ratios[j] * baseHz;
        w = w >= 1.0f ? std::min(w, highest) : 1.0f; // NaN takes the floor too
        Band& band = _bands[j];
        band.g = std::tan(kPi * std::min(w, tangentLimit) / rate);
        band.k = ratios[j == 0 ? 1 : j] / resonance;
        band.u = band.k + band.g;
        band.v = 1.0f / (band.g * band.u + 1.0f);
    }
}

void VorrelFilter::ProcessBlock(std::size_t frames) noexcept
{
    const bool reset = resetPending;
    resetPending = false;

    const float cutoff = inCutoff.Read();
    const float pitch = inModularPitch.Read();
    const float q = inQ.Read();
    const float object = 0.5f * inResonator.Read();
    const float position = FiniteWithin(0.1f * inPosition.Read(), 0.1f, 0.9f);
    const float baseHz = kMiddleCHz * std::exp2(cutoff + pitch);
    const float resonance = Exp2Limited(q);

    const float inputStart = Exp2Limited(inInputGain.PreviousFirstReadAware());
    const float inputEnd = Exp2Limited(inInputGain.Read());
    const float outputStart = Exp2Limited(inOutputGain.PreviousFirstReadAware());
    const float outputEnd = Exp2Limited(inOutputGain.Read());

    if (reset)
    {
        for (Band& band : _bands)
        {
            band.s1 = 0.0f;
            band.s2 = 0.0f;
        }
        _gains.fill(0.0f);
    }

    const Ratios ratios = InterpolateModeRatios(object);
    const Gains gains = InterpolateKernel(object, position, kBands, true);
    UpdateBands(baseHz, resonance, ratios);

    float* const out = outAudio.samples;
    if (frames == 0)
    {
        _gains = gains;
        return;
    }
    const float steps = static_cast<float>(frames);
    const float* in = inAudio.Samples();
    const float inputStep = (inputEnd - inputStart) / steps;
    for (std::size_t n = 0; n < frames; ++n)
    {
        _input[n] = in[n] * (inputStart + static_cast<float>(n) * inputStep);
    }

    {
        // Band 0: the low-pass output.
        Band& band = _bands[0];
        const float gainStep = (gains[0] - _gains[0]) / steps;
        float s1 = band.s1;
        float s2 = band.s2;
        for (std::size_t n = 0; n < frames; ++n)
        {
            const float h = band.v * band.g * (_input[n] - (band.u * s1 + s2));
            const float b = kStateLimiter.Apply(s1 + h);
            s1 = h + b;
            const float l = s2 + kGuard + band.g * b;
            s2 = band.g * b + l;
            out[n] = l * (_gains[0] + static_cast<float>(n) * gainStep);
        }
        band.s1 = s1;
        band.s2 = s2;
    }
    for (std::size_t j = 1; j < kBands; ++j)
    {
        // Bands 1 to 16: the band-pass outputs.
        Band& band = _bands[j];
        const float gainStep = (gains[j] - _gains[j]) / steps;
        const float twoG = 2.0f * band.g;
        float s1 = band.s1;
        float s2 = band.s2;
        for (std::size_t n = 0; n < frames; ++n)
        {
            const float h = band.v * band.g * (_input[n] - (band.u * s1 + s2));
            const float b = kStateLimiter.Apply(s1 + h);
            s1 = h + b;
            s2 = s2 + kGuard + twoG * b;
            out[n] += b * (_gains[j] + static_cast<float>(n) * gainStep);
        }
        band.s1 = s1;
        band.s2 = s2;
    }
    _gains = gains;

    const float outputStep = (outputEnd - outputStart) / steps;
    for (std::size_t n = 0; n < frames; ++n)
    {
        out[n] *= outputStart + static_cast<float>(n) * outputStep;
    }
    outAudio.MarkWritten();
}

} // namespace nd4
