#pragma once

#include <cmath>

namespace nd4
{

/** x itself when it is finite, else `fallback`: for gains, where an infinity would turn the next 0 into a NaN. */
inline float FiniteOr(float x, float fallback) noexcept
{
    return std::isfinite(x) ? x : fallback;
}

} // namespace nd4
