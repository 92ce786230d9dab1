/*
 * Pairs functions that write a parameter's value as text with functions that read it back, and
 * registers the pairs by name. AddBuiltInFormatters is the entry point: plain units go straight to
 * the helpers of Formatter, while decibels, range percentages, ratios, mix and pan bring their own
 * functions. Those readers take a number from the text, undo the writer's maths and give back the
 * current value when there is no number. Mix and pan register PassThrough instead, so their texts
 * are not read.
 */
#include "lua_host/formatters/builtin_formatters.h"

#include "lua_host/formatters/formatter.h"
#include "lua_host/formatters/number_format.h"
#include "lua_host/formatters/number_parse.h"
#include "lua_host/formatters/skew_curve.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace orx
{

namespace
{

// 20·log10(2) as a float: the decibels of one doubling.
constexpr double kDecibelsPerDoubling = static_cast<double>(6.020599842071533f);

// ---- Decibels --------------------------------------------------------------------------------------------------

/** A gain in decibels; no gain at all is "-inf" followed by a blank and the unit. */
Formatter::ValueToText GainInDecibels(const char* unit)
{
    // The lambda keeps the pointer and not a copy of the unit, so the unit must live as long as
    // the formatter; string literals do.
    return [unit](double value, double, double, double, char* buffer, std::uint64_t size) {
        // Zero needs its own branch: log10 would give minus infinity, which FormatNumber prints
        // with no blank before the unit.
        if (value == 0.0)
        {
            std::snprintf(buffer, static_cast<std::size_t>(size), "-inf %s", unit);
            return;
        }
        // The sign of the gain is dropped, as a logarithm needs a positive number. A gain of 0.5
        // gives -6.02 and shows as "-6.0dB".
        FormatNumber(20.0 * std::log10(std::fabs(value)), buffer, size, 1, unit);
    };
}

// Looks for the word anywhere in the text, so a blank, a sign or a unit around it does not matter
// and "-inf dB" from GainInDecibels is found.
bool NamesInfinity(const char* text, std::uint64_t length)
{
    const std::string_view view(text, static_cast<std::size_t>(length));
    for (const char* word : {"inf", "Inf", "INF", "\xE2\x88\x9E"})
    {
        if (view.find(word) != std::string_view::npos)
        {
            return true;
        }
    }
    return false;
}

/** Reads decibels back through toValue; a text naming infinity gives the parameter's minimum. */
template <double (*toValue)(double)>
double ReadDecibels(const char* text, std::uint64_t length, double value, double minimum, double, double)
{
    // Must come before NamesInfinity, which builds a string view from the pointer and would read
    // through null when the length is not zero.
    if (text == nullptr)
    {
        return value;
    }
    // Tested before the number is read, because minus infinity stands for silence and has no
    // finite decibel value to convert.
    if (NamesInfinity(text, length))
    {
        return minimum;
    }
    const auto decibels = ReadNumber(text, length);
    return decibels ? toValue(*decibels) : value;
}

// Undoes 20·log10(gain): 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1. The result is positive
// for any finite input that does not underflow.
double GainOfDecibels(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

// Undoes the multiplication in "dynamics in decibels", where the value counts doublings: 2 shows
// as "12.0dB", and a typed 12 comes back as about 1.993.
double DynamicsOfDecibels(double decibels)
{
    return decibels / kDecibelsPerDoubling;
}

// ---- Percent of the range --------------------------------------------------------------------------------------

double Clamp01(double x)
{
    // A NaN fails both comparisons and comes out unchanged.
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

/** The value's fraction of its parameter's range, within 0..1; 0 for an empty range. */
double FractionOfRange(double value, double minimum, double maximum)
{
    // An infinite or NaN range counts as empty too, which avoids a division that has no useful
    // result. For 20 in a range of 10 to 50 the fraction is 10 / 40 = 0.25.
    const double range = maximum - minimum;
    return range != 0.0 && std::isfinite(range) ? Clamp01((value - minimum) / range) : 0.0;
}

/** The value at a fraction of its parameter's range. */
double ValueAtFraction(double fraction, double minimum, double maximum)
{
    // The inverse of FractionOfRange: 0.25 in a range of 10 to 50 gives 10 + 0.25 × 40 = 20.
    // Without a usable range the minimum is the answer, whatever the fraction.
    const double range = maximum - minimum;
    return range != 0.0 && std::isfinite(range) ? minimum + fraction * range : minimum;
}

/** The curve of a skewed parameter with that default, as the flex percentage shows it. */
SkewCurve FlexCurve(double minimum, double maximum, double defaultValue)
{
    // The curve is built from where the default lies in the range: a default of 2 in 0 to 10 gives
    // 0.2. The same range test as in FractionOfRange guards the division.
    const double range = maximum - minimum;
    return range != 0.0 && std::isfinite(range) ? SkewCurve((defaultValue - minimum) / range) : SkewCurve();
}

/** The percentage shown is shape(fraction of the range) × 100; typed percentages go back through unshape. */
template <double (*shape)(double), double (*unshape)(double)>
void AddPercentNormal(const char* name)
{
    // shape and unshape must undo each other on 0..1, or a text shown and typed back would move
    // the parameter. With the square pair, a quarter of the range shows as "50.0%" and 50 returns
    // to a quarter. A typed 150 is clamped to 1 and gives the maximum.
    Formatter::Add(
        name,
        [](double value, double minimum, double maximum, double, char* buffer, std::uint64_t size) {
            FormatNumber(100.0 * shape(FractionOfRange(value, minimum, maximum)), buffer, size, 1, "%");
        },
        [](const char* text, std::uint64_t length, double value, double minimum, double maximum, double) {
            const auto percent = ReadNumber(text, length);
            return percent ? ValueAtFraction(unshape(Clamp01(*percent / 100.0)), minimum, maximum) : value;
        });
}

double SquareRoot(double p)
{
    return std::sqrt(p);
}
double Square(double q)
{
    return q * q;
}
// Steeper than the square pair: an eighth of the range already shows as 50 percent.
double CubeRoot(double p)
{
    return std::cbrt(p);
}
double Cube(double q)
{
    return q * q * q;
}
// Two square roots make a fourth root, so a sixteenth of the range shows as 50 percent;
// FourthPower squares twice to return.
double FourthRoot(double p)
{
    return std::sqrt(std::sqrt(p));
}
double FourthPower(double q)
{
    return Square(q * q);
}

void AddPercentNormalFlex()
{
    // Same path as AddPercentNormal, but the curve depends on the parameter's default and so is
    // rebuilt on each call instead of being fixed at compile time.
    Formatter::Add(
        "percent normal (flex)",
        [](double value, double minimum, double maximum, double defaultValue, char* buffer, std::uint64_t size) {
            const SkewCurve curve = FlexCurve(minimum, maximum, defaultValue);
            const double position = curve.ToPosition(FractionOfRange(value, minimum, maximum));
            FormatNumber(100.0 * position, buffer, size, 1, "%");
        },
        [](const char* text, std::uint64_t length, double value, double minimum, double maximum, double defaultValue) {
            const auto percent = ReadNumber(text, length);
            if (!percent)
            {
                return value;
            }
            const SkewCurve curve = FlexCurve(minimum, maximum, defaultValue);
            // Clamping comes before the curve, so a typed percentage outside 0 to 100 lands on an
            // end of the scale.
            return ValueAtFraction(curve.ToFraction(Clamp01(*percent / 100.0)), minimum, maximum);
        });
}

// ---- Modulation, mix and pan -----------------------------------------------------------------------------------

void AddPowerOfTwoModulation()
{
    // The value is an exponent: 1 shows as "2.00 : 1" and -1 as "0.50 : 1".
    Formatter::Add(
        "power of 2 modulation",
        [](double value, double, double, double, char* buffer, std::uint64_t size) {
            FormatNumber(std::exp2(value), buffer, size, 2, " : 1");
        },
        [](const char* text, std::uint64_t length, double value, double, double, double) {
            const auto ratio = ReadNumber(text, length);
            // A logarithm needs a positive ratio, so zero and negative numbers leave the value as
            // it was. A ratio of 8 gives 3.
            return ratio && *ratio > 0.0 ? std::log2(*ratio) : value;
        });
}

/** A letter and a blank, then a whole number; buffers of 2 bytes or less get an empty text. */
void WriteLetterAndNumber(char letter, double number, char* buffer, std::uint64_t size)
{
    // Callers must have ruled out sizes of 2 or less with TooSmall: two bytes are written
    // unchecked, and size - 2 is unsigned and would wrap to a huge limit.
    buffer[0] = letter;
    buffer[1] = ' ';
    FormatNumber(number, buffer + 2, size - 2, 0, nullptr);
}

// Returns true when the caller must stop. A buffer of 1 or 2 bytes is ended with a zero; one of
// size 0 is not touched.
bool TooSmall(char* buffer, std::uint64_t size)
{
    if (size <= 2)
    {
        if (size >= 1)
        {
            buffer[0] = '\0';
        }
        return true;
    }
    return false;
}

void AddBipolarMix()
{
    // Dry/wet from -1 (dry) to 1 (wet): the side that is turned down shows its remaining percentage.
    Formatter::Add(
        "bipolar mix",
        [](double value, double, double, double, char* buffer, std::uint64_t size) {
            if (TooSmall(buffer, size))
            {
                return;
            }
            // The added half rounds to the nearest percent: 0.3 gives floor(70.5) and shows "D
            // 70", -0.25 gives "W 75". The limits of 0.005 lie where the rounded percentage drops
            // below 100, so the middle case shows a plain 100.
            if (value > 0.005)
            {
                WriteLetterAndNumber('D', std::floor(100.5 - 100.0 * value), buffer, size);
            }
            else if (value < -0.005)
            {
                WriteLetterAndNumber('W', std::floor(100.5 + 100.0 * value), buffer, size);
            }
            else
            {
                std::snprintf(buffer, static_cast<std::size_t>(size), "100");
            }
        },
        &Formatter::PassThrough);
}

void AddFullStereoPan()
{
    Formatter::Add(
        "full stereo pan",
        [](double value, double, double, double, char* buffer, std::uint64_t size) {
            if (TooSmall(buffer, size))
            {
                return;
            }
            // Within half a percent of the middle the number would round to 0, so a word replaces
            // it. Outside, -0.25 shows as "L 25".
            if (value > 0.005 || value < -0.005)
            {
                WriteLetterAndNumber(value < 0.0 ? 'L' : 'R', std::floor(100.0 * std::fabs(value) + 0.5), buffer, size);
            }
            else
            {
                std::snprintf(buffer, static_cast<std::size_t>(size), "Center");
            }
        },
        &Formatter::PassThrough);
}

} // namespace

void AddBuiltInFormatters()
{
    Formatter::AddBasicLinear("generic linear", nullptr, 2);
    Formatter::AddBasicExponential("generic exponential", nullptr, 3);
    Formatter::AddBasicExponential("hertz", "Hz", 3);
    Formatter::AddBasicLinear("transpose", "st", 2);
    Formatter::AddBasicLinear("bpm", "BPM", 0);
    Formatter::AddBasicExponential("seconds", "s", 3);
    Formatter::AddBasicExponential("seconds per octave", "s/oct", 3);
    // Whole digits are never cut: with one significant digit 12.3 shows as "12ms", while 0.4 keeps
    // a decimal as "0.4ms".
    Formatter::AddBasicExponential("milliseconds", "ms", 1);
    Formatter::AddBasicLinear("ratio to one", ":1", 2);
    Formatter::AddBasicLinear("millimeters", "mm", 1);
    Formatter::AddBasicLinear("centimeters", "cm", 1);
    Formatter::AddBasicLinear("meters", "m", 2);
    Formatter::AddBasicLinear("cents", "ct", 2);
    Formatter::AddBasicLinear("semitones", "st", 2);
    Formatter::AddBasicLinear("octaves", "oct", 1);
    Formatter::AddBasicLinear("decibels", "dB", 1);
    Formatter::AddBasicLinear("decibels per octave", "dB/o", 1);
    Formatter::AddBasicLinear("decibels per second", "dB/s", 1);
    Formatter::AddBasicLinear("volts", "V", 2);
    // Positions are counted from 1 for the reader: value 0 shows as "1", and a typed 2 gives 1.
    Formatter::AddLinearWithTransform(
        "plain switch", nullptr, [](double v) { return v + 1.0; }, [](double v) { return v - 1.0; }, 0);

    // The three gain formatters differ in the unit they show and share one reader, which does not
    // check the unit.
    Formatter::Add("gain in decibels", GainInDecibels("dB"), &ReadDecibels<GainOfDecibels>);
    Formatter::Add("gain in decibels per octave", GainInDecibels("dB/o"), &ReadDecibels<GainOfDecibels>);
    Formatter::Add("gain in decibels per second", GainInDecibels("dB/s"), &ReadDecibels<GainOfDecibels>);
    Formatter::Add(
        "dynamics in decibels",
        [](double value, double, double, double, char* buffer, std::uint64_t size) {
            FormatNumber(value * kDecibelsPerDoubling, buffer, size, 1, "dB");
        },
        &ReadDecibels<DynamicsOfDecibels>);

    // In each of these pairs the second function must undo the first: 0.5 shows as "50.0%", and a
    // typed 50 gives 0.5 again.
    Formatter::AddLinearWithTransform(
        "percent", "%", [](double v) { return v * 100.0; }, [](double v) { return v * 0.01; }, 1);
    Formatter::AddLinearWithTransform(
        "hertz in kilohertz", "kHz", [](double v) { return v * 1000.0; }, [](double v) { return v * 0.001; }, 0);
    Formatter::AddLinearWithTransform(
        "semitones in cents", "ct", [](double v) { return v * 100.0; }, [](double v) { return v * 0.01; }, 0);
    Formatter::AddExponentialWithTransform(
        "seconds in milliseconds", "ms", [](double v) { return v * 1000.0; }, [](double v) { return v * 0.001; }, 1);

    AddPercentNormalFlex();
    AddPercentNormal<SquareRoot, Square>("percent normal (square)");
    AddPercentNormal<CubeRoot, Cube>("percent normal (cube)");
    AddPercentNormal<FourthRoot, FourthPower>("percent normal (quad)");
    AddPowerOfTwoModulation();
    AddBipolarMix();
    AddFullStereoPan();
}

} // namespace orx
