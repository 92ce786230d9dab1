#pragma once

#include <emmintrin.h>

namespace nd4
{

/** 2^x in each of four lanes, for cutoffs modulated at audio rate: within 2e-7 of std::exp2 (a couple of ulps) and
    without a call, so that a block's worth vectorises. x is held to -126..126 first, where the result stays a
    normal number; a cutoff is limited well inside that anyway. NaN reads as -126. */
inline __m128 Exp2Lanes(__m128 x) noexcept
{
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-126.0f)), _mm_set1_ps(126.0f));
    // x = n + f with n the nearest integer and |f| <= 1/2, 2^f by its Taylor series to the 7th power of f ln 2
    // (the first term left out is below 6e-9).
    const __m128i n = _mm_cvtps_epi32(x);
    const __m128 f = _mm_sub_ps(x, _mm_cvtepi32_ps(n));
    __m128 p = _mm_set1_ps(1.5252734e-5f);
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(1.5403530e-4f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(1.3333558e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(9.6181291e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(5.5504109e-2f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(2.4022651e-1f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(6.9314718e-1f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(1.0f));
    // 2^n built in the exponent field.
    const __m128i scale = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(p, _mm_castsi128_ps(scale));
}

} // namespace nd4
