/*
 * Computes mode ratios and position-dependent mode amplitudes for a set of resonating objects,
 * plus one reference gain, and keeps them in a single shared instance. The constructor builds a
 * string table, a louder version of it and a membrane table, then assigns them to the objects.
 * Each mode shape is evaluated on a coarse grid along the object, read linearly between grid
 * points and kept off zero by Amplitude. The reference gain is derived last, from the finished
 * amplitudes of one object.
 */
#include "duredod4/modules/vorrel_resonator_data.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace nd4
{

namespace
{

using Data = VorrelResonatorData;
using Table = std::array<std::array<float, Data::kModes>, Data::kRows>;

// Each row is relative to its own first mode and rises from 1. The row order has to match the
// table list in the constructor, since both are indexed by object number.
constexpr float kBankRatios[Data::kObjects][Data::kBankModes] = {
    {1.0f, 1.45439f, 1.69846f, 1.99348f, 2.0f, 2.42048f, 2.4548f, 2.56441f, 2.67231f, 2.90877f, 3.0f, 3.14991f,
     3.22859f, 3.39691f, 3.4062f, 3.43609f, 3.6603f},
    {1.0f, 1.59334f, 2.13555f, 2.29542f, 2.65307f, 2.9173f, 3.15547f, 3.50015f, 3.59848f, 3.64745f, 4.05893f, 4.13174f,
     4.23044f, 4.60104f, 4.83188f, 4.90328f, 5.13077f},
    {1.0f, 2.11524f, 2.88476f, 3.97398f, 4.0f, 5.85874f, 6.02602f, 6.57621f, 7.14126f, 8.46097f, 9.0f, 9.92193f,
     10.4238f, 11.539f, 11.6022f, 11.8067f, 13.3978f},
    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f},
    {1.0f, 2.75644f, 5.4044f, 8.93311f, 13.3445f, 18.6382f, 24.8142f, 31.8724f, 39.813f, 48.6358f, 58.3409f, 68.9283f,
     80.398f, 92.7499f, 105.984f, 120.101f, 135.1f},
    {1.0f, 3.96035f, 10.6693f, 19.1707f, 27.0048f, 37.2757f, 49.6274f, 63.7436f, 79.6244f, 97.2697f, 116.68f, 137.854f,
     160.793f, 185.496f, 211.964f, 240.197f, 270.194f},
};

/** Modes of the membrane as (nodal diameters, nodal circles), in the order of its ratios. */
constexpr int kMembraneModes[Data::kModes][2] = {
    {0, 1}, {1, 1}, {2, 1}, {0, 2}, {3, 1}, {1, 2}, {4, 1}, {2, 2}, {0, 3}, {5, 1}, {3, 2},
    {6, 1}, {1, 3}, {4, 2}, {2, 3}, {0, 4}, {5, 2}, {3, 3}, {1, 4}, {6, 2}, {4, 3},
};

constexpr int kStringSegments = 22;
constexpr int kMembraneSegments = 41;
constexpr double kPi = 3.14159265358979323846;
constexpr double kFloor = 0.00001;

/** The m-th positive zero of J_n, found by stepping to a sign change and bisecting it. */
double BesselZero(int n, int m)
{
    const double step = 0.05;
    // For n above 0 the first positive zero of J_n lies beyond n, so the search can start there.
    // For n = 0 it starts one step above zero, well before the first root near 2.405. The zeros
    // lie much farther apart than the step, so none is missed.
    double a = n > 0 ? static_cast<double>(n) : step;
    double fa = std::cyl_bessel_j(n, a);
    for (int found = 0;;)
    {
        const double b = a + step;
        const double fb = std::cyl_bessel_j(n, b);
        if ((fa < 0.0) != (fb < 0.0) && ++found == m)
        {
            double lo = a;
            double hi = b;
            // Sixty halvings shrink the 0.05 bracket below double resolution. Each one keeps the
            // end whose sign matches the value at a, so the root stays bracketed.
            for (int i = 0; i < 60; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                ((std::cyl_bessel_j(n, mid) < 0.0) == (fa < 0.0) ? lo : hi) = mid;
            }
            return 0.5 * (lo + hi);
        }
        a = b;
        fa = fb;
    }
}

/** A shape sampled at grid points 0..segments and read linearly in between; `t` is in segments. */
double SampledShape(const std::function<double(int)>& atPoint, double t)
{
    const int k = static_cast<int>(std::floor(t));
    const double f = t - k;
    const double here = atPoint(k);
    // A whole-numbered t needs no neighbour, so the last grid point can be read without asking for
    // one past the end.
    return f == 0.0 ? here : (1.0 - f) * here + f * atPoint(k + 1);
}

/** Magnitude times scale, kept off zero: an exact zero keeps a negative floor. */
float Amplitude(double shape, double scale)
{
    const double a = std::fabs(shape) * scale;
    // The floor scales with the table: 0.00001 at scale 0.5 and about 0.0000141 at the bars' scale
    // of 0.7071.
    const double floor = kFloor * scale / 0.5;
    if (a >= floor)
    {
        return static_cast<float>(a);
    }
    return static_cast<float>(a > 0.0 ? floor : -floor);
}

Table StringTable(double scale)
{
    Table table{};
    for (std::size_t row = 0; row < Data::kRows; ++row)
    {
        const double t = static_cast<double>(row) / Data::kRowsPerPosition * kStringSegments;
        for (std::size_t i = 0; i < Data::kModes; ++i)
        {
            const double n = static_cast<double>(i + 1);
            // At k = 0 the sine is exactly 0 and Amplitude returns the negative floor. Mode 2 at k
            // = 11 gives a rounding residue near 1e-16 instead, so it gets the positive floor.
            const auto atPoint = [n](int k) { return std::sin(n * kPi * k / kStringSegments); };
            table[row][i] = Amplitude(SampledShape(atPoint, t), scale);
        }
    }
    return table;
}

Table MembraneTable()
{
    Table table{};
    for (std::size_t i = 0; i < Data::kModes; ++i)
    {
        const int n = kMembraneModes[i][0];
        const double zero = BesselZero(n, kMembraneModes[i][1]);
        // Along a diameter: the far half is the near half turned by pi, which flips the odd modes.
        const auto atPoint = [n, zero](int k) {
            // Runs from -1 at one rim to 1 at the other. With 41 segments no grid point falls on
            // the centre: points 20 and 21 sit at about -0.024 and 0.024, so position 0.5 averages
            // them and the odd modes cancel there.
            const double u = -1.0 + 2.0 * k / kMembraneSegments;
            const double value = std::cyl_bessel_j(n, zero * std::fabs(u));
            return u < 0.0 && n % 2 != 0 ? -value : value;
        };
        for (std::size_t row = 0; row < Data::kRows; ++row)
        {
            const double t = static_cast<double>(row) / Data::kRowsPerPosition * kMembraneSegments;
            table[row][i] = Amplitude(SampledShape(atPoint, t), 0.5);
        }
    }
    return table;
}

} // namespace

const VorrelResonatorData& VorrelResonatorData::Get()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together.
    static const VorrelResonatorData data;
    return data;
}

VorrelResonatorData::VorrelResonatorData()
{
    const Table string = StringTable(0.5);
    const Table bars = StringTable(0.5 * std::sqrt(2.0));
    const Table membrane = MembraneTable();
    // Neighbouring objects share an amplitude table in pairs, so morphing within a pair changes
    // only the ratios, while crossing between pairs blends the amplitudes as well.
    const Table* tables[kObjects] = {&membrane, &membrane, &string, &string, &bars, &bars};
    for (std::size_t n = 0; n < kObjects; ++n)
    {
        Object& object = _objects[n];
        object.ratios.fill(0.0f);
        for (std::size_t i = 0; i < kBankModes; ++i)
        {
            object.ratios[i] = kBankRatios[n][i];
        }
        object.amplitudes = *tables[n];
    }

    float sum = 0.0f;
    for (std::size_t i = 0; i < kBankModes; ++i)
    {
        // Sums the bank's modes for object 3 at a point 0.42 of the way from row 21 to row 22.
        // InterpolateKernel scales its gains to this total, so the sum stays the same as object
        // and position change. It must follow the loop above, which fills the amplitudes.
        sum += 0.42000008f * _objects[3].amplitudes[22][i] + 0.5799999f * _objects[3].amplitudes[21][i];
    }
    _referenceGain = sum;
}

} // namespace nd4
