/*
 * Follows a signal in two ways at once: a smoothed mean square, read out in decibels, and a
 * fast-rising, slow-falling peak envelope that sets an over flag. Setup derives the per-sample
 * coefficients from the rate and clears the state, so it comes before any processing and again
 * after a rate change. The block functions copy the state to locals, run the samples and store it
 * back, which carries both followers across block borders. The stereo function does this for two
 * meters in one loop.
 */
#include "duredod4/blocks/input_level_meter.h"

#include <cmath>

#include <emmintrin.h>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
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
        // Limiting turns an infinity into a finite value before it is squared; otherwise it would
        // stay in the running states for good.
        const float h = LimitTo(y, -inputLimit, inputLimit) * kPatchToHostGain;
        const float magnitude = std::fabs(h);
        // The step is measured from the envelope, not from the integrator. At 48000 Hz attack is
        // about 0.0131, so a magnitude of 1 from rest gives d = 0.0131, e = 0.0065 and s = 0.0131.
        const float d = magnitude > e ? (magnitude - e) * attackCoefficient : -e * releaseCoefficient;
        // The envelope is the midpoint of the integrator before and after this step, so it must be
        // computed before s moves.
        e = static_cast<float>(static_cast<double>(s) + static_cast<double>(kGuard) + 0.5 * static_cast<double>(d));
        s = s + d;
        // The guard keeps the decay during silence out of the denormal range: at 48000 Hz m
        // settles near 5e-19.
        m = m + kGuard + (h * h - m) * powerCoefficient;
    }
    meanSquare = m;
    peakIntegrator = s;
    peakEnvelope = e;
    over = e >= 1.0f;
}

void ProcessStereo(InputLevelMeter& left, const float* leftSamples, InputLevelMeter& right,
                   const float* rightSamples, std::size_t frames) noexcept
{
    // Lane 0 is the left meter, lane 1 the right; each step is Process's own, operation for operation, so the
    // lanes round exactly as two scalar loops. The peak envelope is summed in double precision as there.
    const auto pair = [](float a, float b) noexcept { return _mm_setr_ps(a, b, 0.0f, 0.0f); };
    const __m128 guard = _mm_set1_ps(1e-22f);
    const __m128d guardWide = _mm_set1_pd(static_cast<double>(1e-22f));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 gain = _mm_set1_ps(kPatchToHostGain);
    const __m128 limit = pair(left.inputLimit, right.inputLimit);
    const __m128 lowest = _mm_xor_ps(limit, sign);
    const __m128 attack = pair(left.attackCoefficient, right.attackCoefficient);
    const __m128 release = pair(left.releaseCoefficient, right.releaseCoefficient);
    const __m128 power = pair(left.powerCoefficient, right.powerCoefficient);
    __m128 m = pair(left.meanSquare, right.meanSquare);
    __m128 s = pair(left.peakIntegrator, right.peakIntegrator);
    __m128 e = pair(left.peakEnvelope, right.peakEnvelope);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const __m128 x = pair(leftSamples[i], rightSamples[i]);
        const __m128 y = _mm_and_ps(x, _mm_cmpord_ps(x, x)); // NaN as 0
        const __m128 h = _mm_mul_ps(_mm_min_ps(_mm_max_ps(y, lowest), limit), gain);
        const __m128 magnitude = _mm_andnot_ps(sign, h);
        const __m128 rising = _mm_cmpgt_ps(magnitude, e);
        const __m128 up = _mm_mul_ps(_mm_sub_ps(magnitude, e), attack);
        const __m128 down = _mm_mul_ps(_mm_xor_ps(e, sign), release);
        const __m128 d = _mm_or_ps(_mm_and_ps(rising, up), _mm_andnot_ps(rising, down));
        // Only the two low lanes are widened; converting back zeroes the upper two, which no meter
        // reads.
        e = _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_cvtps_pd(s), guardWide), _mm_mul_pd(half, _mm_cvtps_pd(d))));
        s = _mm_add_ps(s, d);
        m = _mm_add_ps(_mm_add_ps(m, guard), _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(h, h), m), power));
    }
    float lanes[3][4];
    _mm_storeu_ps(lanes[0], m);
    _mm_storeu_ps(lanes[1], s);
    _mm_storeu_ps(lanes[2], e);
    InputLevelMeter* const meters[2] = {&left, &right};
    // Both results are stored after the loop, so left and right must be different meters.
    for (std::size_t k = 0; k < 2; ++k)
    {
        meters[k]->meanSquare = lanes[0][k];
        meters[k]->peakIntegrator = lanes[1][k];
        meters[k]->peakEnvelope = lanes[2][k];
        meters[k]->over = lanes[2][k] >= 1.0f;
    }
}

float InputLevelMeter::LevelDb() const noexcept
{
    if (static_cast<double>(meanSquare) >= 1e-20)
    {
        // The added 20 puts 0 dB at a mean square of 0.01.
        const float db = 10.0f * std::log10(meanSquare);
        return (db > -200.0f ? db : -200.0f) + 20.0f;
    }
    return kSilentLevel;
}

} // namespace nd4
