#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <xmmintrin.h>

namespace nd4
{

/** x itself when it is finite, else `fallback`: for gains, where an infinity would turn the next 0 into a NaN. */
inline float FiniteOr(float x, float fallback) noexcept
{
    return std::isfinite(x) ? x : fallback;
}

/** True when every one of the n samples is finite. Input gathering runs it on every audio input that reads its
    producer's buffer directly, every block, so it works on vectors of four: x * 0 is 0 for a finite x and NaN for
    an infinity or a NaN, and a sum holding a NaN stays NaN. The last vector ends at the last sample, overlapping
    the one before when n is not a multiple of four, so no sample is looked at one by one. */
inline bool AllFinite(const float* samples, std::size_t n) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    if (n < 4)
    {
        float sum = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            sum += samples[i] * 0.0f;
        return sum == sum;
    }
    __m128 a = zero;
    __m128 b = zero;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(samples + i), zero));
        b = _mm_add_ps(b, _mm_mul_ps(_mm_loadu_ps(samples + i + 4), zero));
    }
    if (i + 4 <= n)
    {
        a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(samples + i), zero));
        i += 4;
    }
    if (i < n)
        b = _mm_add_ps(b, _mm_mul_ps(_mm_loadu_ps(samples + n - 4), zero));
    a = _mm_add_ps(a, b);
    return _mm_movemask_ps(_mm_cmpunord_ps(a, a)) == 0;
}

} // namespace nd4
