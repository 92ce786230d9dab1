// The built-in formatters, value to text and text to value, and the registry's look-ups.

#include "lua_host/formatters/formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

// Checks the built-in formatters by name and the registry that finds them. Show and Read wrap a
// formatter's two directions, value to text and text to value, and supply a range from 0 to 1 with
// the default 0.5 unless a test gives its own. One table feeds the tests that run over the
// built-ins: shown text, typed text, the way there and back, and which of them can read at all.
// Later tests take single formatters through infinity, the middle, range ends and unknown names.
std::string Show(const orx::Formatter& formatter, double value, double minimum = 0.0, double maximum = 1.0,
                 double defaultValue = 0.5)
{
    char buffer[64];
    // No zero byte is left in the buffer, so a formatter that forgets the terminator cannot pass
    // by luck.
    std::memset(buffer, 'x', sizeof buffer);
    formatter.valueToText(value, minimum, maximum, defaultValue, buffer, sizeof buffer);
    return buffer;
}

double Read(const orx::Formatter& formatter, const std::string& text, double value, double minimum = 0.0,
            double maximum = 1.0, double defaultValue = 0.5)
{
    return formatter.textToValue(text.data(), text.size(), value, minimum, maximum, defaultValue);
}

/** One value shown by a formatter and one text read back. */
struct Case
{
    const char* name;
    double value;
    const char* text;     // the text of value
    const char* typed;    // a text a person types
    double typedValue;    // what it reads as
    // A row may stop after typedValue and take these defaults; only the flex row gives its own, as
    // its curve depends on the default.
    double minimum = 0.0; // the parameter shown
    double maximum = 1.0;
    double defaultValue = 0.5;
};

// Every built-in formatter in registration order. The current value passed when reading is always 0.77, so a
// formatter that ignored the text would show up.
const Case kBuiltIns[] = {
    {"generic linear", 3.14159, "3.14", "1,5", 1.5},
    {"generic exponential", 1234.5, "1235", "1234.5", 1234.5},
    {"hertz", 440.0, "440Hz", " 440 Hz", 440.0},
    {"transpose", -12.0, "-12.00st", "-12.00st", -12.0},
    {"bpm", 119.5, "120BPM", "120 BPM", 120.0},
    {"seconds", 1.5, "1.50s", "1.50s", 1.5},
    {"seconds per octave", 0.25, "0.250s/oct", "0.25 s/oct", 0.25},
    {"milliseconds", 12.3, "12ms", "12.3ms", 12.3},
    {"ratio to one", 4.0, "4.00:1", "4.00:1", 4.0},
    {"millimeters", 2.5, "2.5mm", "2,5 mm", 2.5},
    {"centimeters", 10.0, "10.0cm", "10cm", 10.0},
    {"meters", 1.234, "1.23m", "1.23m", 1.23},
    {"cents", -5.5, "-5.50ct", "-5.5", -5.5},
    {"semitones", 7.0, "7.00st", "7st", 7.0},
    {"octaves", 2.0, "2.0oct", "2oct", 2.0},
    {"decibels", -3.0, "-3.0dB", "-3.0dB", -3.0},
    {"decibels per octave", 12.0, "12.0dB/o", "12dB/o", 12.0},
    {"decibels per second", 6.0, "6.0dB/s", "6dB/s", 6.0},
    {"volts", 5.0, "5.00V", "5.00V", 5.0},
    {"plain switch", 0.0, "1", "3", 2.0},
    {"gain in decibels", 0.5, "-6.0dB", "-6.0206dB", 0.5},
    {"gain in decibels per octave", 2.0, "6.0dB/o", "6.0206 dB/o", 2.0},
    {"gain in decibels per second", 0.0, "-inf dB/s", "-inf dB/s", 0.0},
    {"dynamics in decibels", 1.0, "6.0dB", "12.041199684143066dB", 2.0},
    {"percent", 0.257, "25.7%", "50%", 0.5},
    {"hertz in kilohertz", 1.5, "1500kHz", "1500kHz", 1.5},
    {"semitones in cents", 0.25, "25ct", "25ct", 0.25},
    {"seconds in milliseconds", 0.0123, "12ms", "12ms", 0.012},
    {"percent normal (flex)", 0.25, "50.0%", "100%", 1.0, 0.0, 1.0, 0.25},
    {"percent normal (square)", 0.25, "50.0%", "50%", 0.25},
    {"percent normal (cube)", 0.125, "50.0%", "50%", 0.125},
    {"percent normal (quad)", 0.0625, "50.0%", "50%", 0.0625},
    {"power of 2 modulation", 1.0, "2.00 : 1", "4 : 1", 2.0},
    {"bipolar mix", 0.3, "D 70", "D 50", 0.77},
    {"full stereo pan", -0.25, "L 25", "L 50", 0.77},
};

TEST(BuiltInFormatters, ShowValuesAndReadTextsBack)
{
    // Some rows convert: a gain of 0.5 is 20 * log10(0.5) = -6.02 dB, the dynamics value 2 stands
    // for 2 * 6.0206 = 12.04 dB, and the modulation value 2 for the ratio 2^2 = 4. The switch
    // counts from 1, so 0 shows as 1 and a typed 3 reads as 2. Mix and pan give back 0.77, the
    // value passed in, because they cannot read.
    for (const Case& c : kBuiltIns)
    {
        SCOPED_TRACE(c.name);
        // Get hands out a fallback for an unknown name, so a misspelt row would otherwise be
        // tested against the wrong formatter.
        ASSERT_TRUE(orx::Formatter::Exists(c.name));
        const orx::Formatter& formatter = orx::Formatter::Get(c.name);
        EXPECT_EQ(Show(formatter, c.value, c.minimum, c.maximum, c.defaultValue), c.text);
        // Typed decibels carry only a few digits.
        EXPECT_NEAR(Read(formatter, c.typed, 0.77, c.minimum, c.maximum, c.defaultValue), c.typedValue, 1e-7);
    }
}

TEST(BuiltInFormatters, ReadTheirOwnTextsBackToTheShownValue)
{
    for (const Case& c : kBuiltIns)
    {
        SCOPED_TRACE(c.name);
        const orx::Formatter& formatter = orx::Formatter::Get(c.name);
        if (!orx::Formatter::SupportsStringToValue(formatter))
        {
            continue;
        }
        // The texts are compared, not the values, because rounding loses digits: 3.14159 shows as
        // 3.14, reads as 3.14 and shows as 3.14 again.
        const std::string text = Show(formatter, c.value, c.minimum, c.maximum, c.defaultValue);
        const double back = Read(formatter, text, 0.77, c.minimum, c.maximum, c.defaultValue);
        // Equal up to the digits the text shows.
        EXPECT_EQ(Show(formatter, back, c.minimum, c.maximum, c.defaultValue), text);
    }
}

TEST(BuiltInFormatters, OnlyMixAndPanCannotReadTexts)
{
    for (const Case& c : kBuiltIns)
    {
        const bool expected = std::strcmp(c.name, "bipolar mix") != 0 && std::strcmp(c.name, "full stereo pan") != 0;
        EXPECT_EQ(orx::Formatter::SupportsStringToValue(orx::Formatter::Get(c.name)), expected) << c.name;
    }
}

TEST(BuiltInFormatters, GiveTheCurrentValueForATextWithoutANumber)
{
    for (const char* name : {"generic linear", "percent", "plain switch", "gain in decibels", "percent normal (flex)",
                             "percent normal (cube)", "power of 2 modulation", "seconds in milliseconds"})
    {
        // The value must come back untouched by the formatter's conversion; the switch, for one,
        // would turn 0.77 into -0.23 if it still took off its 1.
        EXPECT_EQ(Read(orx::Formatter::Get(name), "loud", 0.77), 0.77) << name;
        EXPECT_EQ(Read(orx::Formatter::Get(name), "", 0.77), 0.77) << name;
    }
    // A ratio has no logarithm at or below zero.
    EXPECT_EQ(Read(orx::Formatter::Get("power of 2 modulation"), "0 : 1", 0.77), 0.77);
}

TEST(DecibelFormatters, ShowSilenceAndReadInfinityAsTheMinimum)
{
    const orx::Formatter& gain = orx::Formatter::Get("gain in decibels");
    EXPECT_EQ(Show(gain, 0.0), "-inf dB");
    EXPECT_EQ(Show(gain, -0.5), "-6.0dB");
    EXPECT_EQ(Show(orx::Formatter::Get("gain in decibels per octave"), 0.0), "-inf dB/o");
    // Infinity is recognised in upper or lower case, with or without a sign, and as the UTF-8
    // bytes of the infinity sign. The minima differ from 0, so the result is seen to come from the
    // range and not from a silent gain.
    for (const char* text : {"-inf dB", "Inf", "-INF", "\xE2\x88\x9E"})
    {
        EXPECT_EQ(Read(gain, text, 0.77, 0.125, 4.0), 0.125) << text;
        EXPECT_EQ(Read(orx::Formatter::Get("dynamics in decibels"), text, 0.77, -2.0, 2.0), -2.0) << text;
    }
}

TEST(MixAndPanFormatters, ShowBothSidesAndTheMiddle)
{
    const orx::Formatter& mix = orx::Formatter::Get("bipolar mix");
    const orx::Formatter& pan = orx::Formatter::Get("full stereo pan");
    // Mix shows 100 less the percentage, 0.3 giving 70, and pan shows the percentage itself,
    // -0.006 giving 1 after rounding. Close to zero the letter goes: the mix text is a bare 100
    // and the pan text Center. Not-a-number counts as the middle for mix.
    EXPECT_EQ(Show(mix, 0.0), "100");
    EXPECT_EQ(Show(mix, 0.005), "100");
    EXPECT_EQ(Show(mix, 1.0), "D 0");
    EXPECT_EQ(Show(mix, -0.3), "W 70");
    EXPECT_EQ(Show(mix, std::nan("")), "100");
    EXPECT_EQ(Show(pan, 0.004), "Center");
    EXPECT_EQ(Show(pan, 1.0), "R 100");
    EXPECT_EQ(Show(pan, -0.006), "L 1");

    // Two bytes hold no letter, blank and digit: the text is empty.
    char small[2] = {'x', 'x'};
    mix.valueToText(0.3, 0.0, 1.0, 0.5, small, sizeof small);
    EXPECT_EQ(small[0], '\0');
    char tiny[3] = "xx";
    pan.valueToText(-0.25, 0.0, 1.0, 0.5, tiny, 3);
    EXPECT_STREQ(tiny, "L ");
}

TEST(PercentNormalFormatters, FollowTheParameterRange)
{
    const orx::Formatter& flex = orx::Formatter::Get("percent normal (flex)");
    // The default of a skewed parameter sits at 50 %.
    EXPECT_EQ(Show(flex, 1000.0, 20.0, 20000.0, 1000.0), "50.0%");
    EXPECT_EQ(Show(flex, 20000.0, 20.0, 20000.0, 1000.0), "100.0%");
    EXPECT_EQ(Show(flex, 20.0, 20.0, 20000.0, 1000.0), "0.0%");
    EXPECT_NEAR(Read(flex, "50%", 0.0, 20.0, 20000.0, 1000.0), 1000.0, 1e-6);
    // A default in the middle is linear.
    EXPECT_EQ(Show(flex, 0.3, 0.0, 1.0, 0.5), "30.0%");
    EXPECT_EQ(Show(flex, 0.3, 0.0, 1.0, 0.50005), "30.0%");
    // Values beyond the range show its ends.
    EXPECT_EQ(Show(orx::Formatter::Get("percent normal (square)"), -1.0), "0.0%");
    EXPECT_EQ(Show(orx::Formatter::Get("percent normal (quad)"), 3.0), "100.0%");
}

TEST(PercentNormalFormatters, StayFiniteForDefaultsAtTheEndsAndEmptyRanges)
{
    const orx::Formatter& flex = orx::Formatter::Get("percent normal (flex)");
    struct Range
    {
        double minimum, maximum, defaultValue, value;
        const char* text;
    };
    // A default at an end lies at 0 or 1 of the range, and no power of these is 0.5, so a power
    // curve through the 50 % mark does not exist and a straight line takes its place. With minimum
    // and maximum equal there is no width to divide by; the text is 0.0% and reads back as 5.
    const Range ranges[] = {
        {0.0, 10.0, 0.0, 2.5, "25.0%"},  // default at the minimum: linear
        {0.0, 10.0, 10.0, 7.5, "75.0%"}, // default at the maximum: linear
        {5.0, 5.0, 5.0, 5.0, "0.0%"},    // no range at all
        {0.0, 10.0, 20.0, 5.0, "50.0%"}, // default beyond the range: linear
    };
    for (const Range& r : ranges)
    {
        EXPECT_EQ(Show(flex, r.value, r.minimum, r.maximum, r.defaultValue), r.text) << r.defaultValue;
        const double back = Read(flex, r.text, 0.77, r.minimum, r.maximum, r.defaultValue);
        EXPECT_TRUE(std::isfinite(back)) << r.defaultValue;
        EXPECT_DOUBLE_EQ(back, r.value);
    }
    EXPECT_EQ(Show(orx::Formatter::Get("percent normal (cube)"), 1.0, 1.0, 1.0, 1.0), "0.0%");
}

TEST(FormatterRegistry, NoNameMeansGenericLinear)
{
    EXPECT_EQ(&orx::Formatter::Get(nullptr), &orx::Formatter::Get("generic linear"));
    EXPECT_FALSE(orx::Formatter::Exists(nullptr));
}

TEST(FormatterRegistry, NamesAreCaseSensitive)
{
    EXPECT_TRUE(orx::Formatter::Exists("percent"));
    EXPECT_FALSE(orx::Formatter::Exists("Percent"));
}

TEST(FormatterRegistry, AnUnknownNameIsReportedAndGivesTheFallback)
{
    testing::internal::CaptureStdout();
    const orx::Formatter& fallback = orx::Formatter::Get("furlongs");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No formatter named 'furlongs' was defined.\n");
    EXPECT_EQ(Show(fallback, 1.5), "1.50");
    EXPECT_FALSE(orx::Formatter::SupportsStringToValue(fallback));
    EXPECT_EQ(Read(fallback, "3", 0.77), 0.77);
    // Unknown names share one fallback object, which shows two decimals but returns the current
    // value whatever is typed.
    EXPECT_EQ(&orx::Formatter::Get("also unknown"), &fallback);
}

TEST(FormatterRegistry, AddReplacesAnEntryOfTheSameName)
{
    // The registry is reached through static calls and lasts beyond this test, so the name must
    // not be that of a built-in, which later tests would then find replaced.
    orx::Formatter::AddBasicLinear("test furlongs", "fur", 1);
    orx::Formatter::AddLinearWithTransform(
        "test furlongs", "ch", [](double v) { return v * 10.0; }, [](double v) { return v / 10.0; }, 0);
    // The look-up comes after the second add. The first function turns the value into the shown
    // number, 1.5 * 10 = 15, and the second turns it back.
    const orx::Formatter& formatter = orx::Formatter::Get("test furlongs");
    EXPECT_EQ(Show(formatter, 1.5), "15ch");
    EXPECT_DOUBLE_EQ(Read(formatter, "15ch", 0.0), 1.5);
}

} // namespace
