#pragma once

namespace nd4
{

/** Gain 2 x tan(pi x f / rate) of a trapezoidal integrator tuned to f hertz; the tangent is taken in double
    precision. It grows without bound towards half the rate, so callers keep f at or below 0.499 x rate. */
float TptIntegratorGain(float hz, float rate) noexcept;

/** One state-variable section with trapezoidal integrators (the topology-preserving form): a low and a band
    integrator around a damping path. One step gives the low-pass, band-pass and high-pass of the sample; notch,
    all-pass, shelves and bells are weighted sums of the three.

    Per sample, with the integrator gain G, g = G / 2, the damping k = 1 / Q and the states low and band:

        band' = (g x (x - low) + band) / (1 + g x (g + k))
        low'  = low + g x band'
        high' = x - k x band' - low'
        low  += G x band'
        band += G x high'        (the same as band = 2 x band' - band)

    The section holds only coefficients; the caller keeps the two states per channel, so one section serves every
    channel. A sample may be a float or a vector of floats (GCC vector extension), one lane per channel, so that
    channels sharing the coefficients run in one instruction stream. The section is stable for every G >= 0 and
    k > 0; G = 0 freezes both states. */
struct TptSvfSection
{
    template <typename Sample>
    struct Outputs
    {
        Sample low;
        Sample band;
        Sample high;
    };

    float g = 0.0f;      ///< half the integrator gain
    float k = 0.0f;      ///< damping, 1 / Q
    float d = 1.0f;      ///< 1 / (1 + g x (g + k))
    float gd = 0.0f;     ///< g x d
    float twoG = 0.0f;   ///< the integrator gain
    float gPlusK = 0.0f; ///< g + k

    /** The section for an integrator gain G and a damping k. */
    static TptSvfSection For(float integratorGain, float damping) noexcept
    {
        const float half = 0.5f * integratorGain;
        const float d = 1.0f / (1.0f + half * (half + damping));
        return {half, damping, d, half * d, half + half, half + damping};
    }

    /** One sample through the section; advances the two states. */
    template <typename Sample>
    Outputs<Sample> Tick(Sample x, Sample& low, Sample& band) const noexcept
    {
        // The steps above, arranged so that each state's recursion is as short as it can be.
        const Sample v = x - low;
        const Sample b = gd * v + d * band;
        const Sample l = low + g * b;
        const Sample h = v - gPlusK * b;
        low += twoG * b;
        band = b + b - band;
        return {l, b, h};
    }
};

} // namespace nd4
