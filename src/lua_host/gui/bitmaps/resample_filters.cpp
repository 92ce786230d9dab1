/*
 * Computes the weights of the resampling kernels and finds a kernel by its name. Each kernel takes
 * a signed distance from the sample centre and gives zero from its support radius outwards. The
 * windowed-sinc kernels multiply Sinc by a window and pass the product through Cut, while the
 * quadratic ones share one formula with a parameter. Nothing here changes after start-up except
 * one normalising constant, which Kaiser computes on its first call.
 */
#include "lua_host/gui/bitmaps/resample_filters.h"

#include <cmath>
#include <iterator>

namespace orx
{
namespace
{

constexpr double kPi = 3.14159265358979323846;

// Windowed-sinc tails this small only add noise; they are taken as zero.
double Cut(double value)
{
    return std::abs(value) < 0.0000125 ? 0.0 : value;
}

double Sinc(double t)
{
    const double u = kPi * t;
    // Close to zero the quotient would approach 0 / 0, so the series 1 - u²/6 + u⁴/120 stands in
    // for it and gives exactly 1 at t = 0.
    if (std::abs(u) < 0.01)
    {
        const double u2 = u * u;
        return 1.0 + u2 * (u2 / 120.0 - 1.0 / 6.0);
    }
    return std::sin(u) / u;
}

double Box(double x)
{
    // The interval is half open so that a point midway between two samples belongs to just one:
    // -0.5 weighs 1 and 0.5 weighs 0.
    return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
}

double Tent(double x)
{
    x = std::abs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double Bell(double x)
{
    x = std::abs(x);
    if (x < 0.5)
    {
        // Both pieces give 0.5 at x = 0.5, so the curve has no step there.
        return 0.75 - x * x;
    }
    if (x < 1.5)
    {
        return 0.5 * (x - 1.5) * (x - 1.5);
    }
    return 0.0;
}

double BSpline(double x)
{
    x = std::abs(x);
    if (x < 1.0)
    {
        // The centre weighs only 2/3 and the neighbours at distance 1 weigh 1/6 each, so this
        // kernel smooths even without a size change.
        return 2.0 / 3.0 - x * x + x * x * x / 2.0;
    }
    if (x < 2.0)
    {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}

double Mitchell(double x)
{
    x = std::abs(x);
    if (x < 1.0)
    {
        // This is the cubic family with B = C = 1/3. Both pieces give 1/18 at x = 1.
        return (7.0 * x * x * x - 12.0 * x * x + 16.0 / 3.0) / 6.0;
    }
    if (x < 2.0)
    {
        return (-7.0 / 3.0 * x * x * x + 12.0 * x * x - 20.0 * x + 32.0 / 3.0) / 6.0;
    }
    return 0.0;
}

double BlackmanWindow(double t)
{
    // The coefficients add up to 1, so the window is 1 at t = 0; at t = 1 it is still about
    // 0.0069, hence the explicit cut-off in the callers.
    return 0.42659071 + 0.49656062 * std::cos(kPi * t) + 0.07684867 * std::cos(2.0 * kPi * t);
}

template <int Lobes>
double Lanczos(double x)
{
    // The product of the two sincs does not stay zero past the last lobe, so it has to be ended
    // here.
    if (std::abs(x) >= Lobes)
    {
        return 0.0;
    }
    return Cut(Sinc(x) * Sinc(x / Lobes));
}

double Blackman(double x)
{
    if (std::abs(x) >= 3.0)
    {
        return 0.0;
    }
    return Cut(Sinc(x) * BlackmanWindow(x / 3.0));
}

double BesselI0(double z)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500; ++k)
    {
        // Each term of the power series follows from the one before by the factor (z / 2k)². For z
        // = 2 the terms are 1, 1, 1/4, 1/36 and so on, until one is too small to change the sum.
        const double factor = (z / 2.0) / k;
        term *= factor * factor;
        sum += term;
        if (term < sum * 1e-16)
        {
            break;
        }
    }
    return sum;
}

double Kaiser(double x)
{
    if (std::abs(x) >= 3.0)
    {
        return 0.0;
    }
    constexpr double alpha = 4.1225876;
    static const double i0Alpha = BesselI0(alpha);
    const double r = x / 3.0;
    // The range check above keeps the square root's argument positive. Dividing by the value at
    // alpha makes the window 1 at the centre.
    return Cut(Sinc(x) * BesselI0(alpha * std::sqrt(1.0 - r * r)) / i0Alpha);
}

double Gaussian(double x)
{
    if (std::abs(x) >= 1.25)
    {
        return 0.0;
    }
    // The factor 0.8 maps the support radius 1.25 to 1, the edge of the window.
    return Cut(std::exp(-2.0 * x * x) * std::sqrt(2.0 / kPi) * BlackmanWindow(0.8 * x));
}

double CatmullRom(double x)
{
    x = std::abs(x);
    if (x < 1.0)
    {
        // The value is 1 at 0 and 0 at 1, so existing samples are reproduced unchanged at their
        // own positions.
        return 1.5 * x * x * x - 2.5 * x * x + 1.0;
    }
    if (x < 2.0)
    {
        return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
    }
    return 0.0;
}

double Quadratic(double x, double b)
{
    // The family of quadratic kernels with parameter b (0.5 approximates, 1 interpolates).
    x = std::abs(x);
    if (x <= 0.5)
    {
        // Whatever b is, both pieces give 0.5 at x = 0.5. With b = 1 the centre weighs 1, with b =
        // 0.5 it weighs 0.75.
        return -2.0 * b * x * x + 0.5 * (b + 1.0);
    }
    if (x <= 1.5)
    {
        return b * x * x + (-2.0 * b - 0.5) * x + 0.75 * (b + 1.0);
    }
    return 0.0;
}

double QuadraticInterp(double x)
{
    return Quadratic(x, 1.0);
}

double QuadraticApprox(double x)
{
    return Quadratic(x, 0.5);
}

double QuadraticMix(double x)
{
    return Quadratic(x, 0.8);
}

// The support beside each kernel must match the distance at which its function becomes zero; a
// smaller value would cut off real weights.
constexpr ResampleFilter kFilters[] = {
    {"box", 0.5, Box},
    {"tent", 1.0, Tent},
    {"bell", 1.5, Bell},
    {"b-spline", 2.0, BSpline},
    {"mitchell", 2.0, Mitchell},
    {"lanczos3", 3.0, Lanczos<3>},
    {"blackman", 3.0, Blackman},
    {"lanczos4", 4.0, Lanczos<4>},
    {"lanczos6", 6.0, Lanczos<6>},
    {"lanczos12", 12.0, Lanczos<12>},
    {"kaiser", 3.0, Kaiser},
    {"gaussian", 1.25, Gaussian},
    {"catmullrom", 2.0, CatmullRom},
    {"quadratic_interp", 1.5, QuadraticInterp},
    {"quadratic_approx", 1.5, QuadraticApprox},
    {"quadratic_mix", 1.5, QuadraticMix},
};

} // namespace

const ResampleFilter* FindResampleFilter(std::string_view name)
{
    for (const ResampleFilter& filter : kFilters)
    {
        if (name == filter.name)
        {
            // Points into the constant table, so the caller never frees it and may keep it.
            return &filter;
        }
    }
    return nullptr;
}

} // namespace orx
