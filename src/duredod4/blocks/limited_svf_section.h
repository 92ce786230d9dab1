#pragma once

#include "duredod4/blocks/soft_limiter.h"

namespace nd4
{

/** One state-variable filter section in the trapezoidal (topology-preserving) form, with its band-pass state
    held by a limiter so that high resonance stays bounded. */
struct LimitedSvfSection
{
    struct Outputs
    {
        float hp;
        float bp;
        float lp;
    };

    SoftLimiter limiter;
    float g = 0.0f; ///< tan(pi x fc / rate)
    float k = 0.0f; ///< 1 / Q
    float gPlusK = 0.0f;
    float d = 0.0f; ///< 1 / ((g + k) x g + 1)
    float s1 = 0.0f;
    float s2 = 0.0f;

    /** Sets g and k and derives gPlusK and d; the states stay. */
    void SetCoefficients(float newG, float newK) noexcept
    {
        g = newG;
        k = newK;
        gPlusK = newG + newK;
        d = 1.0f / (gPlusK * newG + 1.0f);
    }

    void ClearState() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }

    /** One sample through the section, band-pass state limited. */
    Outputs Tick(float x) noexcept
    {
        const float hp = (x - (gPlusK * s1 + s2)) * d;
        float bp = s1 + g * hp;
        bp = limiter.Apply(bp);
        s1 = g * hp + bp;
        const float lp = s2 + 1e-22f + g * bp;
        s2 = lp + g * bp;
        return {hp, bp, lp};
    }
};

} // namespace nd4
