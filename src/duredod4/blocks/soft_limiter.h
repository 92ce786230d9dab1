#pragma once

namespace nd4
{

/** A limiter that passes lower..upper unchanged and bends values beyond it along A / (B - x) + C.

    With A = 0 the curve is a hard limit at C. With B = 0, A = limit^2 and C = 2 x limit it continues the straight
    line with slope 1 at the limit and tends to 2 x limit. */
struct SoftLimiter
{
    float upperA = 0.0f;
    float upperB = 0.0f;
    float upperC = 0.0f;
    float lowerA = 0.0f;
    float lowerB = 0.0f;
    float lowerC = 0.0f;
    float upper = 0.0f;
    float lower = 0.0f;

    float Apply(float x) const noexcept
    {
        if (x > upper)
        {
            return upperA / (upperB - x) + upperC;
        }
        if (x < lower)
        {
            return lowerA / (lowerB - x) + lowerC;
        }
        return x;
    }

    /** Smooth continuation beyond +-limit towards +-2 x limit. */
    static constexpr SoftLimiter Smooth(float limit) noexcept
    {
        return {limit * limit, 0.0f, 2.0f * limit, limit * limit, 0.0f, -2.0f * limit, limit, -limit};
    }

    /** Hard limit at +-limit. */
    static constexpr SoftLimiter Hard(float limit) noexcept
    {
        return {0.0f, limit, limit, 0.0f, -limit, -limit, limit, -limit};
    }
};

} // namespace nd4
