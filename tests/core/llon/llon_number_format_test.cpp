// The writer's own number formatting checked against the standard library's conversions: %.15g where that reads
// back as the same double, else %.16g or %.17g, and every finite double read back bit for bit.

#include "core/llon/llon_number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

// Checks FormatNumber against a reference built from std::to_chars and std::from_chars. The
// reference tries 15 significant digits, then 16, and settles for 17, which is enough to identify
// any finite double. Both tests compare the text with that reference and also read it back, first
// for chosen boundary values and then for seeded random ones.
std::string General(double value, int precision)
{
    // The longest text at 17 digits has 24 characters, as in -1.7976931348623157e+308, so the
    // conversion cannot run out of room.
    char text[64];
    return std::string(text,
                       std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision).ptr);
}

bool ReadsBackExactly(const std::string& text, double value)
{
    double read = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
    // The end pointer rules out text that was only partly read. The sign is compared separately
    // because 0.0 == -0.0 holds.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && read == value &&
           std::signbit(read) == std::signbit(value);
}

std::string Expected(double value)
{
    // The shortest precision that survives wins: 0.1 passes at 15 digits, while 1.0 / 3.0 fails
    // there and passes at 16 as 0.3333333333333333.
    for (int precision : {15, 16})
        if (const std::string text = General(value, precision); ReadsBackExactly(text, value))
            return text;
    return General(value, 17);
}

std::string Formatted(double value)
{
    char text[orx::llon::kMaxNumberLength];
    return std::string(text, orx::llon::FormatNumber(text, value));
}

} // namespace

TEST(LlonNumberFormat, MatchesPrintfOnBoundariesAndTies)
{
    // Values near rounding and notation limits. For example, 999999999999999.5 becomes 1e+15 at 15
    // digits, which does not read back, so 16 digits are expected.
    std::vector<double> values{0.0,
                               -0.0,
                               0.5,
                               -2.5,
                               1.0 / 3.0,
                               2.0 / 3.0,
                               0.1,
                               1e-4,
                               1e-5,
                               1e-8,
                               1e-9,
                               1e14,
                               1e15,
                               999999999999999.0,
                               999999999999999.5,
                               99999999999999.99,
                               0.000099999999999999995,
                               12345678901234.5, // ties at the sixteenth digit go to even
                               12345678901235.5,
                               1234567890123.25,
                               1234567890123.75,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(),
                               std::nextafter(std::numeric_limits<double>::min(), 0.0),
                               1e-310,
                               std::nextafter(std::numeric_limits<double>::max(), 0.0)};
    for (int power = -12; power <= 16; ++power)
    {
        const double ten = std::pow(10.0, power);
        // The neighbours of a power of ten need many digits where the power itself needs one: just
        // above 1 comes 1.0000000000000002, with 17.
        for (double v : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e300)})
        {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    for (double value : values)
    {
        EXPECT_EQ(Formatted(value), Expected(value)) << std::hexfloat << value;
        EXPECT_TRUE(ReadsBackExactly(Formatted(value), value)) << std::hexfloat << value;
    }
}

TEST(LlonNumberFormat, MatchesPrintfAndReadsBackExactlyOnRandomValues)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> logMagnitude(-10.0, 17.0);
    for (int i = 0; i < 300000; ++i)
    {
        double value;
        switch (i % 4)
        {
        case 0:
            // Drawing the exponent uniformly gives small and large magnitudes equal weight.
            value = std::pow(10.0, logMagnitude(random));
            break;
        case 1:
            // A widened float is rarely a short decimal: 0.1f becomes 0.10000000149011612.
            value = static_cast<double>(static_cast<float>(std::pow(10.0, logMagnitude(random))));
            break;
        case 2:
            // Below 97656.25 with at most ten decimals, so 15 digits hold these values exactly.
            value = static_cast<double>(random() % 100000000) / 1024.0;
            break;
        default: {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            // Random bits can form an infinity or NaN. The continue skips to the next round of the
            // loop, since the checks hold for finite values.
            if (!std::isfinite(value))
                continue;
            break;
        }
        }
        if (random() & 1)
            value = -value;
        const std::string text = Formatted(value);
        ASSERT_EQ(text, Expected(value)) << std::hexfloat << value;
        ASSERT_TRUE(ReadsBackExactly(text, value)) << std::hexfloat << value;
    }
}
