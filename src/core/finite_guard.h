#pragma once

// Guards applied where a module's inputs are gathered, so that no DSP object ever reads a value that is not a
// finite number. Knob values, automation, scripts and host audio may carry NaN or infinities; a DSP object fed one
// would pass it on (or keep it in a filter state for good). A value that is not a finite number reads as 0.
// Finite values pass unchanged, bit for bit.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Voltarium
{

/** x when it is finite, else 0. */
inline float FiniteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}

/** True when every one of the n samples is finite. Written as an integer test of the exponent bits, which the
    compiler vectorises: this runs on every audio input that reads its producer's buffer directly. */
inline bool AllFinite(const float* samples, std::size_t n) noexcept
{
    constexpr std::uint32_t kExponent = 0x7f800000u;
    std::uint32_t nonFinite = 0;
    for (std::size_t i = 0; i < n; ++i)
        nonFinite |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(samples[i]) & kExponent) == kExponent);
    return nonFinite == 0;
}

} // namespace Voltarium
