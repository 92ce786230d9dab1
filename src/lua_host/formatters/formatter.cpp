/*
 * Keeps a process-wide map from names to pairs of value-to-text and text-to-value functions. The
 * Add helpers wrap number formatting and parsing in lambdas and store them through Add, and Get
 * and Exists look names up. Filling happens once, on the first use of TheRegistry, which the
 * static at file scope brings about during start-up. Lookups take no lock, so entries must not be
 * added or replaced while other threads read.
 */
#include "lua_host/formatters/formatter.h"

#include "lua_host/formatters/builtin_formatters.h"
#include "lua_host/formatters/number_format.h"
#include "lua_host/formatters/number_parse.h"
#include "platform/os/os_log.h"

#include <map>
#include <string>
#include <utility>

namespace orx
{

namespace
{

using Registry = std::map<std::string, Formatter, std::less<>>;

// Kept outside the map, so that Get can return a lasting reference for an unknown name without
// adding an entry.
const Formatter& Fallback()
{
    static const Formatter fallback{[](double value, double, double, double, char* buffer, std::uint64_t size) {
                                        FormatNumber(value, buffer, size, 2, nullptr);
                                    },
                                    &Formatter::PassThrough};
    return fallback;
}

// Gives the bare map without filling it. Add must use this and not TheRegistry, because the
// built-ins are added while TheRegistry's static is being initialized, and entering that
// initialization again is undefined.
Registry& MakeRegistry()
{
    static Registry registry;
    return registry;
}

/** The registry with the built-ins, made by whoever first needs it. */
Registry& TheRegistry()
{
    // The fallback is made first, so it is destroyed after the map when the map is first made
    // here. The language runs this initializer once, even if several threads arrive together.
    static Registry& registry = []() -> Registry& {
        Fallback();
        AddBuiltInFormatters();
        return MakeRegistry();
    }();
    return registry;
}

// Fills the registry before main, so no thread ever races to make it.
[[maybe_unused]] const bool registryReady = (TheRegistry(), true);

/** The number read from text, or the current value when the text holds none. */
double ReadOr(const char* text, std::uint64_t length, double value)
{
    return ReadNumber(text, length).value_or(value);
}

} // namespace

double Formatter::PassThrough(const char*, std::uint64_t, double value, double, double, double)
{
    return value;
}

void Formatter::Add(const char* name, ValueToText valueToText, TextToValue textToValue)
{
    // Replacing assigns into the existing node, so a reference obtained earlier from Get stays
    // valid but then shows the new functions.
    MakeRegistry().insert_or_assign(std::string(name), Formatter{std::move(valueToText), std::move(textToValue)});
}

void Formatter::AddBasicLinear(const char* name, const char* unit, unsigned decimals)
{
    // The unit is captured as a pointer, here and in the three helpers below, so it must outlive
    // the registry entry. Null is allowed and prints no unit.
    Add(
        name,
        [unit, decimals](double value, double, double, double, char* buffer, std::uint64_t size) {
            FormatNumber(value, buffer, size, decimals, unit);
        },
        [](const char* text, std::uint64_t length, double value, double, double, double) {
            return ReadOr(text, length, value);
        });
}

void Formatter::AddBasicExponential(const char* name, const char* unit, unsigned significantDigits)
{
    // With 3 digits, 12.345 shows as 12.3 and 0.01234 as 0.012, because zeros after the point
    // count as decimals and there are at most three.
    Add(
        name,
        [unit, significantDigits](double value, double, double, double, char* buffer, std::uint64_t size) {
            FormatSignificant(value, buffer, size, significantDigits, unit);
        },
        [](const char* text, std::uint64_t length, double value, double, double, double) {
            return ReadOr(text, length, value);
        });
}

void Formatter::AddLinearWithTransform(const char* name, const char* unit, Transform transform, Transform inverse,
                                       unsigned decimals)
{
    // The writer captures transform and the reader inverse; inverse is applied to a number that
    // was read, not to the current value, which is already in the parameter's own unit.
    Add(
        name,
        [unit, transform, decimals](double value, double, double, double, char* buffer, std::uint64_t size) {
            FormatNumber(transform(value), buffer, size, decimals, unit);
        },
        [inverse](const char* text, std::uint64_t length, double value, double, double, double) {
            const auto number = ReadNumber(text, length);
            return number ? inverse(*number) : value;
        });
}

void Formatter::AddExponentialWithTransform(const char* name, const char* unit, Transform transform, Transform inverse,
                                            unsigned significantDigits)
{
    Add(
        name,
        [unit, transform, significantDigits](double value, double, double, double, char* buffer, std::uint64_t size) {
            FormatSignificant(transform(value), buffer, size, significantDigits, unit);
        },
        [inverse](const char* text, std::uint64_t length, double value, double, double, double) {
            const auto number = ReadNumber(text, length);
            return number ? inverse(*number) : value;
        });
}

const Formatter& Formatter::Get(const char* name)
{
    // The map's transparent comparison lets a string view be looked up without building a
    // std::string. References to map nodes survive later insertions.
    const Registry& registry = TheRegistry();
    const char* key = name != nullptr ? name : "generic linear";
    if (const auto entry = registry.find(std::string_view(key)); entry != registry.end())
    {
        return entry->second;
    }
    kx4::os::LogTextToOutput("No formatter named '%s' was defined.\n", key);
    return Fallback();
}

bool Formatter::Exists(const char* name)
{
    // Unlike in Get, null does not stand for a default name here and gives false.
    return name != nullptr && TheRegistry().contains(std::string_view(name));
}

bool Formatter::SupportsStringToValue(const Formatter& formatter)
{
    using Function = double (*)(const char*, std::uint64_t, double, double, double, double);
    // target gives a pointer when the stored callable is a plain function of exactly this type,
    // and null for a lambda. A lambda therefore counts as able to read, an empty function does
    // not, and a plain function is compared with PassThrough.
    const Function* target = formatter.textToValue.target<Function>();
    return formatter.textToValue && !(target != nullptr && *target == &Formatter::PassThrough);
}

} // namespace orx
