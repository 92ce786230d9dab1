/*
 * Converts a normalised travel to a normalised value and back, using closed formulas and tables of
 * straight segments. ShapeTravel and UnshapeTravel switch over the same tapers and must change in
 * pairs, or a value set on a knob reads back as another. Both ask RefusesBipolar first, so a
 * refused taper is linear in both directions. Callers supply inputs within 0..1.
 */
#include "gui/knob/knob_taper.h"
#include "platform/os/os_log.h"

#include <cmath>
#include <cstdio>

namespace VoltariumGUI
{

namespace
{

// Straight segments y = slope·x + offset, each used below its limit (the last one from the previous limit on).
struct Segment
{
    // Exclusive upper bound in x; the last segment's limit is never read.
    double limit;
    double slope;
    // Chosen so that neighbours meet: at 0.1 the first two forward segments give 0.01·0.1 and
    // 0.1·0.1 − 0.009, both 0.001.
    double offset;
};

// The attenuverter's magnitude curve through (0, 0), (0.1, 0.001), (0.19, 0.01), (0.82, 0.64), (1, 1).
constexpr Segment kAttenuverterForward[] = {
    {0.1, 0.01, 0.0},
    {0.19, 0.1, -0.009000000000000001},
    {0.82, 1.0000000000000002, -0.18000000000000005},
    {0.0, 1.9999999999999996, -0.9999999999999994},
};

// Derived from the forward table and to be changed with it: limits are the forward results at its
// limits (0.82 gives 0.64), slopes are reciprocals.
constexpr Segment kAttenuverterInverse[] = {
    {0.001, 100.0, 0.0},
    {0.01, 9.999999999999998, 0.09000000000000001},
    {0.64, 0.9999999999999998, 0.18},
    {0.0, 0.5000000000000001, 0.49999999999999983},
};

template <std::size_t N>
double ThroughSegments(const Segment (&segments)[N], double x)
{
    for (std::size_t i = 0; i + 1 < N; ++i)
    {
        if (x < segments[i].limit)
        {
            return x * segments[i].slope + segments[i].offset;
        }
    }
    return x * segments[N - 1].slope + segments[N - 1].offset;
}

// Maps the centred form 2x − 1 through a magnitude curve, keeping its sign.
template <std::size_t N>
double MirroredThroughSegments(const Segment (&segments)[N], double x)
{
    const double centred = 2.0 * x - 1.0;
    const double magnitude = ThroughSegments(segments, std::fabs(centred));
    // For x = 0.45 the centred form is −0.1, its magnitude 0.001, and the result 0.4995.
    return 0.5 * std::copysign(magnitude, centred) + 0.5;
}

// The antilog tapers have no centre, so a bipolar range cannot use them.
bool RefusesBipolar(int taper, bool bipolar)
{
    if (!bipolar || (taper != KnobTaper::Antilog1 && taper != KnobTaper::Antilog2 && taper != KnobTaper::Antilog3))
    {
        return false;
    }
    // The subtraction relies on the three antilog kinds having consecutive numbers.
    kx4::os::LogText("Antilog%d potentiometer can't be bipolar\n", taper - KnobTaper::Antilog1 + 1);
    return true;
}

} // namespace

double ShapeTravel(int taper, bool bipolar, double x)
{
    if (RefusesBipolar(taper, bipolar))
    {
        return x;
    }
    switch (taper)
    {
    case KnobTaper::Square:
        if (!bipolar)
        {
            return x * x;
        }
        if (x >= 0.5)
        {
            // Each half is squared by its distance from the centre: 0.75 gives 0.625 and 0.25
            // gives 0.375.
            return 0.5 + 0.5 * (2.0 * x - 1.0) * (2.0 * x - 1.0);
        }
        return 0.5 - 0.5 * (1.0 - 2.0 * x) * (1.0 - 2.0 * x);
    case KnobTaper::Antilog1:
        return x <= 0.8 ? x * 1.1715116279069768 : x * 0.3139534883720924 + 0.6860465116279075;
    case KnobTaper::Antilog2:
        return x * (2.0 - x);
    case KnobTaper::Antilog3:
        return 1.1428571428571428 - 1.1428571428571428 / ((x + 1.0) * (x + 1.0) * (x + 1.0));
    case KnobTaper::SCurve:
        return x <= 0.5 ? 2.0 * x * x : 1.0 - 2.0 * (x - 1.0) * (x - 1.0);
    case KnobTaper::Attenuverter:
        return MirroredThroughSegments(kAttenuverterForward, x);
    default:
        return x;
    }
}

double UnshapeTravel(int taper, bool bipolar, double c)
{
    if (RefusesBipolar(taper, bipolar))
    {
        return c;
    }
    switch (taper)
    {
    case KnobTaper::Square:
        if (!bipolar)
        {
            return std::sqrt(c);
        }
        if (c >= 0.5)
        {
            return 0.5 + 0.5 * std::sqrt(2.0 * c - 1.0);
        }
        return 0.5 - 0.5 * std::sqrt(1.0 - 2.0 * c);
    case KnobTaper::Antilog1:
        // The threshold is the forward result at travel 0.8, where its two segments meet.
        return c > 0.9372093023255815 ? c * 3.1851851851851913 - 2.1851851851851913 : c * 0.8535980148883374;
    case KnobTaper::Antilog2:
        // Guards the root against a c slightly above 1, which would give NaN.
        return 1.0 - std::sqrt(std::fmax(0.0, 1.0 - c));
    case KnobTaper::Antilog3:
        // The divisor stays at 1 or more for c up to 1, where the result is cbrt(8) − 1 = 1.
        return std::cbrt(8.0 / (8.0 - 7.0 * c)) - 1.0;
    case KnobTaper::SCurve:
        return c <= 0.5 ? std::sqrt(0.5 * c) : 1.0 - std::sqrt(0.5 - 0.5 * c);
    case KnobTaper::Attenuverter:
        return MirroredThroughSegments(kAttenuverterInverse, c);
    default:
        return c;
    }
}

} // namespace VoltariumGUI
