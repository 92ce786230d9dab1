#pragma once

// How a host parameter reads in the units a musician knows (beats per minute, decibels, percent, named steps),
// over the normalised value 0..1 that hosts store, automate and hand to the engine. The engine's parameter
// definitions, its VST2 adapter and every shell convert with these functions, so a value moves between formats
// unchanged. Header only: the shells, which load the engine as a library, carry their own copy.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kx4::parameters
{

/** The curve from the normalised value to the units. */
enum class Taper : std::int32_t
{
    /** minimum + (maximum − minimum) × x. */
    linear = 0,
    /** minimum × (maximum / minimum)^x; minimum and maximum above 0. */
    logarithmic = 1,
    /** A square-law fader in decibels: maximum + 40 × log10(x), so the amplitude follows x². The minimum is the
        floor: x = 0 (silence) and every value at or below it read as the minimum. */
    faderDecibels = 2,
};

struct HostParameterScale
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    Taper taper = Taper::linear;
    /** The number of values of a stepped parameter (minimum, minimum + 1, …, maximum); 0 when continuous. A step
        takes an equal share of the normalised range, as the engine's value lists do: x selects step
        floor(x × steps), and step k stands at k / (steps − 1). */
    std::int32_t steps = 0;
    /** The units run against the normalised value: the highest units at 0 (a switch that is on at 0). */
    bool reversed = false;

    bool IsStepped() const noexcept { return steps >= 2; }
    bool operator==(const HostParameterScale&) const = default;

    /** The units of a normalised value (taken within 0..1, NaN as 0). */
    double ToUnits(double normalised) const noexcept
    {
        const double x = normalised >= 0.0 ? std::min(normalised, 1.0) : 0.0;
        const double low = minimum;
        const double high = maximum;
        if (IsStepped())
        {
            const auto last = static_cast<double>(steps - 1);
            double step = std::min(std::floor(x * static_cast<double>(steps)), last);
            if (reversed)
                step = last - step;
            return low + step;
        }
        const double f = reversed ? 1.0 - x : x;
        switch (taper)
        {
        case Taper::logarithmic:
            return low > 0.0 && high > 0.0 ? low * std::pow(high / low, f) : low + (high - low) * f;
        case Taper::faderDecibels:
            return f > 0.0 ? std::max(high + 40.0 * std::log10(f), low) : low;
        case Taper::linear:
            break;
        }
        return low + (high - low) * f;
    }

    /** The normalised value of units, limited to the range (NaN as the minimum). */
    double ToNormalised(double units) const noexcept
    {
        const double low = minimum;
        const double high = maximum;
        const double u = units >= low ? std::min(units, high) : low;
        if (IsStepped())
        {
            const auto last = static_cast<double>(steps - 1);
            double step = std::min(std::floor(u - low + 0.5), last);
            if (reversed)
                step = last - step;
            return step / last;
        }
        double f = 0.0;
        switch (taper)
        {
        case Taper::logarithmic:
            f = low > 0.0 && high > low ? std::log(u / low) / std::log(high / low) : Fraction(u);
            break;
        case Taper::faderDecibels:
            f = u > low ? std::pow(10.0, (u - high) / 40.0) : 0.0;
            break;
        case Taper::linear:
            f = Fraction(u);
            break;
        }
        f = std::clamp(f, 0.0, 1.0);
        return reversed ? 1.0 - f : f;
    }

private:
    double Fraction(double u) const noexcept
    {
        const double range = static_cast<double>(maximum) - minimum;
        return range != 0.0 ? (u - minimum) / range : 0.0;
    }
};

} // namespace kx4::parameters
