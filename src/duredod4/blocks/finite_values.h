#pragma once

// Guards for values that reach indexes, recursions or gains. A CV may carry anything an upstream module computed,
// NaN and infinities included; these keep such a value from turning into an out-of-range index or a state that
// never recovers.

namespace nd4
{

/** x limited to lo..hi. NaN gives lo, so the result is always inside the range. */
template <typename Real>
constexpr Real LimitTo(Real x, Real lo, Real hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

/** x itself when it is a number (infinities included), else `fallback`. */
constexpr float NumberOr(float x, float fallback) noexcept
{
    return x == x ? x : fallback;
}

/** Equality in which NaN equals NaN, for "did this input change" tests that must settle. */
constexpr bool SameValue(float a, float b) noexcept
{
    return a == b || (a != a && b != b);
}

} // namespace nd4
