/*
 * Turns one block of control values into coefficients and gains for a bank of resonators, then
 * runs the audio through the bank. ProcessBlock interpolates ratios and gains from the shared
 * tables, updates the bands and stores the gain-scaled input in _input, which the whole bank
 * reads. Band 0 writes the output buffer first and RunBandPasses adds the remaining bands to it,
 * so their order matters. _bands and _gains survive between blocks as filter state and as the
 * starting points of the gain ramps.
 */
#include "duredod4/modules/vorrel_filter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{

namespace
{

using Data = VorrelResonatorData;

constexpr float kMaxObject = static_cast<float>(Data::kObjects - 1);
constexpr float kPi = 3.1415927f;
// Added to the second state in each frame. On silent input that state then settles at a tiny
// normal number instead of decaying into the subnormal range, where arithmetic can be much slower.
constexpr float kGuard = 1e-22f;
/** Gain and resonance exponents are kept within +-24 octaves, where every coefficient stays finite. */
constexpr float kExponentLimit = 24.0f;

/** x within lo..hi; a non-finite x takes lo. */
float FiniteWithin(float x, float lo, float hi) noexcept
{
    return std::isfinite(x) ? std::clamp(x, lo, hi) : lo;
}

/** The band-pass state limiter: straight within +-5, then 25 / (0 - b) +- 10, tending to +-10. Beyond 5 the bent
    curve lies below the straight line and within 5 it is held at 5, so the smaller of the two is the limited
    magnitude, without a branch. */
inline float LimitState(float b) noexcept
{
    const float magnitude = std::fabs(b);
    // For b = 3 the bent value is 10 - 25 / 5 = 5, so 3 passes unchanged; for b = 10 it is 10 -
    // 2.5 = 7.5, which wins. At 5 both curves have the value 5 and the slope 1, so the join has no
    // corner.
    const float bent = 10.0f - 25.0f / std::max(magnitude, 5.0f);
    return std::copysign(std::min(magnitude, bent), b);
}

/** One frame of 16 band-passes (four groups of four lanes): updates their states and gains and returns the sum
    of their weighted outputs. */
inline float BandPassFrame(float input, const float* vg, const float* u, const float* twoG, float* s1, float* s2,
                           float* gain, const float* gainStep) noexcept
{
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(input);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 knee = _mm_set1_ps(5.0f);
    const __m128 ceiling = _mm_set1_ps(10.0f);
    const __m128 numerator = _mm_set1_ps(25.0f);
    const __m128 guard = _mm_set1_ps(kGuard);
    __m128 sum = _mm_setzero_ps();
    for (std::size_t j = 0; j < 16; j += 4)
    {
        // These loads and the stores below need 16-byte alignment, which the alignas arrays in
        // RunBandPasses provide.
        const __m128 state1 = _mm_load_ps(s1 + j);
        const __m128 state2 = _mm_load_ps(s2 + j);
        // The band's feedback loop is solved in closed form: h is the first integrator's
        // increment, found from the input and the two old states without a one-sample delay in the
        // loop.
        const __m128 h =
            _mm_mul_ps(_mm_load_ps(vg + j), _mm_sub_ps(x, _mm_add_ps(_mm_mul_ps(_mm_load_ps(u + j), state1), state2)));
        const __m128 y = _mm_add_ps(state1, h);
        // The limiter: min(|y|, 10 - 25 / max(|y|, 5)) with the sign of y; a NaN state comes back as 5.
        const __m128 magnitude = _mm_andnot_ps(signBit, y);
        // Operand order matters here and in the minimum below: the SSE instructions return their
        // second operand when either one is NaN, which is how a NaN turns into the knee value.
        const __m128 bent = _mm_sub_ps(ceiling, _mm_div_ps(numerator, _mm_max_ps(magnitude, knee)));
        const __m128 b = _mm_or_ps(_mm_min_ps(magnitude, bent), _mm_and_ps(signBit, y));
        _mm_store_ps(s1 + j, _mm_add_ps(h, b));
        _mm_store_ps(s2 + j, _mm_add_ps(_mm_add_ps(state2, guard), _mm_mul_ps(_mm_load_ps(twoG + j), b)));
        const __m128 g = _mm_load_ps(gain + j);
        // The gain is used before it is stepped, so the first frame still plays at the previous
        // block's gain.
        sum = _mm_add_ps(sum, _mm_mul_ps(b, g));
        _mm_store_ps(gain + j, _mm_add_ps(g, _mm_load_ps(gainStep + j)));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sum);
    // The lanes are summed in groups, unlike the running sum of the scalar branch, so the two
    // builds can differ in the last bits.
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
    float sum = 0.0f;
    for (std::size_t j = 0; j < 16; ++j)
    {
        const float h = vg[j] * (input - (u[j] * s1[j] + s2[j]));
        const float b = LimitState(s1[j] + h);
        s1[j] = h + b;
        s2[j] = s2[j] + kGuard + twoG[j] * b;
        sum += b * gain[j];
        gain[j] += gainStep[j];
    }
    return sum;
#endif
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

    // Coordinate 2.5 gives object 2 with weight 0.5, while 3.5 gives object 3 with weight 0.25
    // because of the square.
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
        // The early return also keeps the read inside the table: coordinate 5 gives lower = 5 with
        // weight 0, and there is no object 6 to blend with.
        return weight == 0.0f ? here : (1.0f - weight) * here + weight * read(lower + 1);
    }
};

} // namespace

// Asking for the tables here builds them during construction at the latest. Otherwise the first
// audio block would have to do the Bessel root searches.
VorrelFilter::VorrelFilter(float rate) : Module<VorrelFilter>(rate)
{
    (void)Data::Get();
}

float VorrelFilter::MaxBandHz(float rate) noexcept
{
    // At 44100 Hz the first term decides, giving 19845 Hz; at 48000 Hz it would be 21600 Hz, so
    // the 20000 Hz cap applies.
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
    // The tables are read only up to the middle, so position 0.9 uses the same rows as 0.1.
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
            // With c at zero the next row is not touched, so a position that lands on the last row
            // does not read beyond it.
            return c == 0.0f ? rows[row][i] : (1.0f - c) * rows[row][i] + c * rows[row + 1][i];
        });
        sum += gains[i];
    }
    // A zero sum skips the scaling and avoids a division by zero. With a sum of 8 and a reference
    // of 10, each gain would be multiplied by 1.25.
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
        // The tangent compensates for the frequency warping of the trapezoidal integrator and has
        // a pole at half the rate, hence the limit. A band at a quarter of the rate gets g = 1.
        band.g = std::tan(kPi * std::min(w, tangentLimit) / rate);
        // Damping grows with the ratio, so higher modes ring for fewer cycles. With inQ at 5 the
        // resonance is 32, and ratio 2 gives k = 0.0625.
        band.k = ratios[j == 0 ? 1 : j] / resonance;
        band.u = band.k + band.g;
        // The reciprocal of 1 + g(k + g) is the closed-form solution of the feedback loop,
        // computed once here so the frame loops need no division for it.
        band.v = 1.0f / (band.g * band.u + 1.0f);
    }
}

void VorrelFilter::RunBandPasses(const Gains& gains, std::size_t frames, float* out) noexcept
{
    // The band-passes run side by side, frame by frame: each band's recursion is serial, the bands are not.
    constexpr std::size_t kCount = kBands - 1;
    static_assert(kCount == 16);
    alignas(16) float vg[kCount];
    alignas(16) float u[kCount];
    alignas(16) float twoG[kCount];
    alignas(16) float s1[kCount];
    alignas(16) float s2[kCount];
    alignas(16) float gain[kCount];
    alignas(16) float gainStep[kCount];
    // The frame count must not be zero, as the gain steps divide by it; ProcessBlock returns
    // earlier in that case.
    const float steps = static_cast<float>(frames);
    for (std::size_t j = 0; j < kCount; ++j)
    {
        // Lane j holds band j + 1, because band 0 is processed separately. The final loop must use
        // the same offset when it copies the states back.
        const Band& band = _bands[j + 1];
        vg[j] = band.v * band.g;
        u[j] = band.u;
        twoG[j] = 2.0f * band.g;
        s1[j] = band.s1;
        s2[j] = band.s2;
        gain[j] = _gains[j + 1];
        // _gains must still hold the previous block's values here. Going from 0 to 1 over 4 frames
        // gives 0, 0.25, 0.5 and 0.75, and the next block starts at 1.
        gainStep[j] = (gains[j + 1] - _gains[j + 1]) / steps;
    }
    for (std::size_t n = 0; n < frames; ++n)
    {
        out[n] += BandPassFrame(_input[n], vg, u, twoG, s1, s2, gain, gainStep);
    }
    for (std::size_t j = 0; j < kCount; ++j)
    {
        _bands[j + 1].s1 = s1[j];
        _bands[j + 1].s2 = s2[j];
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
    // The sum of the two CVs is not limited here. UpdateBands catches extremes: an infinite base
    // puts the bands at the highest frequency and a NaN puts them at 1 Hz.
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
    // An empty block has no frames to ramp over, so the new gains are adopted at once and the
    // divisions by the frame count below are skipped.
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
        // _input has kAudioBufferSize elements, so a block must not be longer than that.
        _input[n] = in[n] * (inputStart + static_cast<float>(n) * inputStep);
    }

    {
        // Band 0: the low-pass output.
        Band& band = _bands[0];
        const float vg = band.v * band.g;
        const float gainStep = (gains[0] - _gains[0]) / steps;
        float s1 = band.s1;
        float s2 = band.s2;
        for (std::size_t n = 0; n < frames; ++n)
        {
            const float h = vg * (_input[n] - (band.u * s1 + s2));
            const float b = LimitState(s1 + h);
            s1 = h + b;
            const float l = s2 + kGuard + band.g * b;
            // Together with the line above this advances the state by 2 * g * b plus the guard, as
            // in the band-passes; l is the midpoint value that serves as the low-pass output.
            s2 = band.g * b + l;
            out[n] = l * (_gains[0] + static_cast<float>(n) * gainStep);
        }
        band.s1 = s1;
        band.s2 = s2;
    }
    RunBandPasses(gains, frames, out);
    // Stored only now, because both band 0 and RunBandPasses start their ramps from the old gains.
    _gains = gains;

    const float outputStep = (outputEnd - outputStart) / steps;
    for (std::size_t n = 0; n < frames; ++n)
    {
        out[n] *= outputStart + static_cast<float>(n) * outputStep;
    }
    outAudio.MarkWritten();
}

} // namespace nd4
