#pragma once

#include <cmath>
#include <climits>
#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace orx::ui
{

/** A script's colour number: an unsigned 32-bit value (the number taken modulo 2^32, a fraction cut off) whose
    bytes are red, green, blue and alpha from the most significant. -1 is therefore opaque white. */
inline std::uint32_t LuaNumberToRGBA(double number) noexcept
{
    if (!std::isfinite(number))
        return 0;
    constexpr double kRange = 4294967296.0;
    const double reduced = number - kRange * std::floor(number / kRange);
    // Reduction of a huge number can round up to kRange itself.
    return reduced >= kRange ? 0u : static_cast<std::uint32_t>(reduced);
}

/** The framework's ARGB form of an RGBA value: rotated right by 8 bits. */
inline juce::Colour RGBAToColour(std::uint32_t rgba) noexcept
{
    return juce::Colour((rgba >> 8) | (rgba << 24));
}

/** A script's number truncated toward zero into 32 bits; out of range saturates, NaN gives 0. */
inline std::int32_t TruncateToInt32(double number) noexcept
{
    if (std::isnan(number))
        return 0;
    if (number <= -2147483648.0)
        return INT32_MIN;
    if (number >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(number);
}

inline juce::Colour LuaNumberToColour(double number) noexcept
{
    return RGBAToColour(LuaNumberToRGBA(number));
}

} // namespace orx::ui
