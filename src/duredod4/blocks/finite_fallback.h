#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nd4
{

/** x itself when it is finite, else `fallback`: for gains, where an infinity would turn the next 0 into a NaN. */
inline float FiniteOr(float x, float fallback) noexcept
{
    return std::isfinite(x) ? x : fallback;
}

/** True when every one of the n samples is finite. Written as an integer test of the exponent bits, which the
    compiler vectorises: input gathering runs it on every audio input that reads its producer's buffer directly. */
inline bool AllFinite(const float* samples, std::size_t n) noexcept
{
    constexpr std::uint32_t kExponent = 0x7f800000u;
    std::uint32_t nonFinite = 0;
    for (std::size_t i = 0; i < n; ++i)
        nonFinite |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(samples[i]) & kExponent) == kExponent);
    return nonFinite == 0;
}

} // namespace nd4
