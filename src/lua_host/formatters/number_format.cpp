#include "lua_host/formatters/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orx
{

namespace
{

constexpr unsigned kMaximumDecimals = 3;
constexpr double kScales[kMaximumDecimals + 1] = {1.0, 10.0, 100.0, 1000.0};

/** A finite number split into its whole part and its decimals, already rounded to the decimals shown. */
struct Digits
{
    double whole;   // integral, not negative
    float fraction; // the decimals as a whole number below the scale
    unsigned decimals;
};

/** The decimals of fr at the given count, rounded half up; false when they round up to a whole. */
bool RoundFraction(double fr, unsigned decimals, float& fraction)
{
    const double scale = kScales[decimals];
    fraction = static_cast<float>(std::floor(fr * scale + 0.5));
    return fraction < scale;
}

/** Number of decimal digits of a whole number; 0 for 0. */
int CountDigits(double whole)
{
    int count = 0;
    for (double power = 1.0; whole >= power && count < 400; power *= 10.0)
    {
        ++count;
    }
    return count;
}

void Write(double x, const Digits& digits, char* buffer, std::uint64_t size, const char* unit)
{
    // The sign only shows on a number that does not print as zero.
    const bool printsZero = digits.whole == 0.0 && (digits.decimals == 0 || digits.fraction == 0.0f);
    const char* sign = x < 0.0 && !printsZero ? "-" : "";
    const std::size_t limit = static_cast<std::size_t>(size);
    // The whole part is printed from the double itself, so no size of integer limits it.
    if (digits.decimals == 0)
    {
        std::snprintf(buffer, limit, "%s%.0f%s", sign, digits.whole, unit);
    }
    else
    {
        std::snprintf(buffer, limit, "%s%.0f.%0*.0f%s", sign, digits.whole, static_cast<int>(digits.decimals),
                      static_cast<double>(digits.fraction), unit);
    }
}

/** Writes the text of a value that is not finite; false for finite values. */
bool WriteNonFinite(double x, char* buffer, std::uint64_t size, const char* unit)
{
    if (std::isfinite(x))
    {
        return false;
    }
    const char* word = std::isnan(x) ? "nan" : (x < 0.0 ? "-inf" : "inf");
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s%s", word, unit);
    return true;
}

} // namespace

void FormatNumber(double x, char* buffer, std::uint64_t size, unsigned decimals, const char* unit)
{
    if (buffer == nullptr || size == 0)
    {
        return;
    }
    unit = unit != nullptr ? unit : "";
    if (WriteNonFinite(x, buffer, size, unit))
    {
        return;
    }
    const double magnitude = std::fabs(x);
    Digits digits{std::floor(magnitude), 0.0f, std::min(decimals, kMaximumDecimals)};
    if (!RoundFraction(magnitude - digits.whole, digits.decimals, digits.fraction))
    {
        digits.whole += 1.0;
        digits.fraction = 0.0f;
    }
    Write(x, digits, buffer, size, unit);
}

void FormatSignificant(double x, char* buffer, std::uint64_t size, unsigned significantDigits, const char* unit)
{
    if (buffer == nullptr || size == 0)
    {
        return;
    }
    unit = unit != nullptr ? unit : "";
    if (WriteNonFinite(x, buffer, size, unit))
    {
        return;
    }
    const double magnitude = std::fabs(x);
    Digits digits{std::floor(magnitude), 0.0f, 0};
    const double fr = magnitude - digits.whole;
    int wholeDigits = CountDigits(digits.whole);
    const int digitsAfterCarry = CountDigits(digits.whole + 1.0);
    for (;;)
    {
        const int wanted = std::max(static_cast<int>(significantDigits) - wholeDigits, 0);
        digits.decimals = std::min(static_cast<unsigned>(wanted), kMaximumDecimals);
        if (RoundFraction(fr, digits.decimals, digits.fraction))
        {
            break;
        }
        digits.fraction = 0.0f;
        if (digits.decimals == 0 || digitsAfterCarry <= wholeDigits)
        {
            digits.whole += 1.0;
            break;
        }
        // The carry adds a digit before the point (9.9996 becomes 10.0), which leaves room for one decimal less.
        ++wholeDigits;
    }
    Write(x, digits, buffer, size, unit);
}

} // namespace orx
