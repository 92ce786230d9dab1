#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/float_lanes.h"

namespace nd4
{

/** 2^x in every lane of a sample vector (or of a plain float) at once, for per-sample exponential modulation
    where calling std::exp2 lane by lane would cost more than the filter. Within a few units in the last place of
    std::exp2 for x in -126..127; beyond that range x is limited to it, and NaN reads as -126. */
template <typename V>
inline __attribute__((always_inline)) V LaneExp2(V x) noexcept
{
    constexpr float kLowest = -126.0f;
    constexpr float kHighest = 127.0f;
    // Adding and taking away 1.5 x 2^23 rounds any |x| below 2^22 to the nearest whole number.
    constexpr float kRounder = 12582912.0f;
    constexpr float kLn2 = 0.69314718f;
    V zero{};
    x = LimitLanes(x, zero + kLowest, zero + kHighest);
    const V whole = (x + kRounder) - kRounder;
    // 2^f = e^(f ln 2) with |f ln 2| <= 0.35: the series to the 7th power is far below a float's resolution.
    const V t = (x - whole) * kLn2;
    const V p =
        1.0f +
        t * (1.0f + t * (0.5f + t * (1.0f / 6.0f +
                                     t * (1.0f / 24.0f + t * (1.0f / 120.0f + t * (1.0f / 720.0f + t / 5040.0f))))));
    // 2^whole, built as a float's bits: the biased exponent in place, no mantissa.
    V scale;
    if constexpr (std::is_same_v<V, float>)
    {
        const std::int32_t bits = (static_cast<std::int32_t>(whole) + 127) << 23;
        std::memcpy(&scale, &bits, sizeof(scale));
    }
    else
    {
        typedef std::int32_t Ints __attribute__((vector_size(sizeof(V))));
        const Ints bits = (__builtin_convertvector(whole, Ints) + 127) << 23;
        std::memcpy(&scale, &bits, sizeof(scale));
    }
    return p * scale;
}

} // namespace nd4
