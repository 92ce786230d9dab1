// The two number texts under every formatter: rounding, carries, signs, limits and values no integer holds.

#include "lua_host/formatters/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Checks two functions that write a double as text into a buffer, one with a number of decimals
// and the other with a number of significant digits. The helpers fill the buffer with a word
// first, so a call that writes nothing shows up as that word. Both tables of cases share one type,
// whose digits field means decimals in the first and significant digits in the second.
struct Case
{
    double x;
    unsigned digits;
    const char* unit;
    const char* text;
};

std::string Number(double x, unsigned decimals, const char* unit, std::uint64_t size = 64)
{
    char buffer[64] = "untouched";
    orx::FormatNumber(x, buffer, size, decimals, unit);
    return buffer;
}

std::string Significant(double x, unsigned digits, const char* unit)
{
    char buffer[64] = "untouched";
    orx::FormatSignificant(x, buffer, sizeof buffer, digits, unit);
    return buffer;
}

TEST(FormatNumber, RoundsAndCarriesAtEveryDecimalCount)
{
    // Halves go away from zero, 119.5 to 120 and -2.5 to -3, and a carry may lengthen the whole
    // part, 9.96 to 10.0. One row asks for seven decimals and gets three, the limit.
    const Case cases[] = {
        {3.14159, 2, nullptr, "3.14"}, {2.999, 2, nullptr, "3.00"},   {119.5, 0, "BPM", "120BPM"},
        {0.257, 1, "%", "0.3%"},       {1.0006, 3, nullptr, "1.001"}, {1.5, 7, nullptr, "1.500"},
        {0.05, 1, "", "0.1"},          {9.96, 1, "dB", "10.0dB"},     {0.0, 0, "st", "0st"},
        {440.0, 0, "Hz", "440Hz"},     {-1.25, 1, "V", "-1.3V"},      {-2.5, 0, nullptr, "-3"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Number(c.x, c.digits, c.unit), c.text) << c.x << " with " << c.digits;
    }
}

TEST(FormatNumber, ShowsNoMinusSignOnAZeroText)
{
    // The sign depends on the rounded text: -0.004 rounds to 0.00 and loses it, -0.006 rounds to
    // -0.01 and keeps it.
    EXPECT_EQ(Number(-0.004, 2, nullptr), "0.00");
    EXPECT_EQ(Number(-0.006, 2, nullptr), "-0.01");
    EXPECT_EQ(Number(-0.4, 0, nullptr), "0");
    EXPECT_EQ(Number(-0.0, 1, "dB"), "0.0dB");
    EXPECT_EQ(Number(-0.6, 0, nullptr), "-1");
}

TEST(FormatNumber, PrintsWholePartsBeyondAnyIntegerSize)
{
    EXPECT_EQ(Number(2147483648.25, 2, nullptr), "2147483648.25");
    EXPECT_EQ(Number(-1.0e12, 0, "Hz"), "-1000000000000Hz");
    EXPECT_EQ(Number(1.0e20, 1, nullptr), "100000000000000000000.0");
}

TEST(FormatNumber, NamesValuesThatAreNotFinite)
{
    EXPECT_EQ(Number(std::numeric_limits<double>::infinity(), 1, "dB"), "infdB");
    EXPECT_EQ(Number(-std::numeric_limits<double>::infinity(), 1, "dB"), "-infdB");
    EXPECT_EQ(Number(std::nan(""), 2, nullptr), "nan");
}

TEST(FormatNumber, CutsTheTextAtTheBufferSize)
{
    // The size includes the terminator, so five bytes hold four characters; a size of 0 must leave
    // the buffer alone.
    EXPECT_EQ(Number(1234.5678, 2, "Hz", 5), "1234");
    EXPECT_EQ(Number(1.0, 0, nullptr, 1), "");
    char untouched[4] = "abc";
    orx::FormatNumber(1.0, untouched, 0, 0, nullptr);
    EXPECT_STREQ(untouched, "abc");
}

TEST(FormatSignificant, KeepsTheSignificantDigitsUpToThreeDecimals)
{
    // Whole digits use up the count, so 1.2345 keeps two decimals, but they are not dropped:
    // 12345.6 shows as 12346. A leading zero does not count, and 0.01234 stops at three decimals.
    // The count follows the rounded number: 9.9996 becomes 10.0, with one decimal instead of two.
    const Case cases[] = {
        {440.0, 3, "Hz", "440Hz"},      {0.5, 3, "Hz", "0.500Hz"},      {1.2345, 3, nullptr, "1.23"},
        {0.01234, 3, nullptr, "0.012"}, {9.9996, 3, nullptr, "10.0"},   {99.95, 3, nullptr, "100"},
        {12.3, 1, "ms", "12ms"},        {0.96, 1, "ms", "1ms"},         {12345.6, 3, "s", "12346s"},
        {-0.0004, 3, nullptr, "0.000"}, {-1.2345, 3, nullptr, "-1.23"}, {999.5, 3, nullptr, "1000"},
        {0.9996, 3, nullptr, "1.00"},   {0.0, 3, nullptr, "0.000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Significant(c.x, c.digits, c.unit), c.text) << c.x << " with " << c.digits;
    }
}

} // namespace
