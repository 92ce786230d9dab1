#pragma once

#include <cmath>

#include "duredod4/blocks/finite_values.h"

namespace nd4
{

/** Gain of a level control given as a power of two (0 is unity, 1 is +6 dB), limited to 1e-5..1e5
    (-100 dB to +100 dB), so that no control value, infinities included, makes a finite signal non-finite. */
inline float GainFromExponent(float exponent) noexcept
{
    return LimitTo(std::exp2(exponent), 1e-5f, 1e5f);
}

} // namespace nd4
