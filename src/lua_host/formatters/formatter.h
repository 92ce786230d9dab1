#pragma once

#include <cstdint>
#include <functional>

// The named value formatters of the process: each turns a parameter's value into the text a musician reads, in
// the unit of its meaning, and reads such a text back. Parameter definitions name their formatter, the host sees
// parameter values through it, and scripts reach it by name.
//
// The registry is filled with the built-in formatters when the program starts and is only read afterwards, from
// any thread and without a lock.
//
//   const orx::Formatter& hertz = orx::Formatter::Get("hertz");
//   hertz.valueToText(440.0, 20.0, 20000.0, 1000.0, text, sizeof text); // "440Hz"

namespace orx
{

class Formatter
{
public:
    /** Writes the text of value into buffer (at most size − 1 bytes and a zero). minimum, maximum and
        defaultValue are those of the parameter shown; most formatters only use the value. Never allocates. */
    using ValueToText = std::function<void(double value, double minimum, double maximum, double defaultValue,
                                           char* buffer, std::uint64_t size)>;
    /** The value a text stands for (text need not end with a zero). value is the current value, which comes back
        when the text holds no number the formatter can read. */
    using TextToValue = std::function<double(const char* text, std::uint64_t length, double value, double minimum,
                                             double maximum, double defaultValue)>;
    /** A change of unit, such as value × 100 for a percentage. */
    using Transform = double (*)(double);

    ValueToText valueToText;
    TextToValue textToValue;

    /** Stores the pair under name, replacing an entry of the same name. */
    static void Add(const char* name, ValueToText valueToText, TextToValue textToValue);
    /** The value with `decimals` decimals and the unit; texts read back as their number. */
    static void AddBasicLinear(const char* name, const char* unit, unsigned decimals);
    /** The value with `significantDigits` significant digits and the unit; texts read back as their number. */
    static void AddBasicExponential(const char* name, const char* unit, unsigned significantDigits);
    /** transform(value) with `decimals` decimals and the unit; texts read back through inverse. */
    static void AddLinearWithTransform(const char* name, const char* unit, Transform transform, Transform inverse,
                                       unsigned decimals);
    /** transform(value) with `significantDigits` significant digits and the unit; texts read back through
        inverse. */
    static void AddExponentialWithTransform(const char* name, const char* unit, Transform transform, Transform inverse,
                                            unsigned significantDigits);

    /** The formatter of that name; null means "generic linear". An unknown name prints "No formatter named '<name>'
        was defined." on the standard output and gives the fallback formatter, which shows 2 decimals and cannot
        read texts. The reference stays valid until the process ends. */
    static const Formatter& Get(const char* name);
    static bool Exists(const char* name);
    /** False when the formatter cannot read texts back: the text then gives the current value unchanged. */
    static bool SupportsStringToValue(const Formatter& formatter);

    /** The text-to-value function of the formatters that cannot read texts: returns the current value. */
    static double PassThrough(const char* text, std::uint64_t length, double value, double minimum, double maximum,
                              double defaultValue);
};

} // namespace orx
