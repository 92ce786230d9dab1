#pragma once

#include <cstdarg>
#include <cstddef>
#include <source_location>
#include <string_view>

// Diagnostic lines on the standard error stream, from every layer of the program.
//
// Each call writes one whole line with one stream operation, so lines of different threads never interleave.
// Texts whose wording is fixed (other programs and people compare them) are written as given with LogText; the
// other lines say where they come from with ORX_LOG, which takes the calling function's name from the call site
// instead of a hand-typed prefix that goes stale when the function is renamed.
//
// The audio thread must not write to a stream (that takes the stream's lock and makes a system call): everything
// that runs there (the DSP library, the engine's graph operations and block processing) uses LogTextRealTime, which
// hands the line to the real-time sink. The engine installs its diagnostic queue there while it can process.

namespace kx4::os
{

// Writes the printf-style text byte for byte (fixed texts keep their line end, or their lack of one).
void LogText(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
void LogTextList(const char* format, std::va_list arguments) noexcept __attribute__((format(printf, 1, 0)));

// As LogText, on the standard output stream, flushed: for the few fixed texts that go there rather than to the error
// stream (script errors and the scripted editor's diagnostics, an unknown formatter, a refused preset or bank).
void LogTextToOutput(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// Writes "<Class::Function>: <text>", ending the line if the text does not, for the function named by `prettyFunction`
// (a compiler's full signature, as std::source_location gives it). Use it through ORX_LOG, or with the
// std::source_location that a reporting helper takes as a default argument, to name the helper's caller.
void LogFrom(const char* prettyFunction, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

// As LogText, for the audio thread: never locks, allocates or writes to a stream while a sink is installed.
// Without one (no engine processes) it writes as LogText does.
void LogTextRealTime(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
void LogTextRealTimeList(const char* format, std::va_list arguments) noexcept __attribute__((format(printf, 1, 0)));

// Takes a printf-style line without locking or allocating; false when it was dropped.
using RealTimeLogSink = bool (*)(const char* format, std::va_list arguments) noexcept;

// Installs the real-time sink; null restores writing to the stream. Call it while nothing processes.
void SetRealTimeLogSink(RealTimeLogSink sink) noexcept;

// "Class::Function" (or "Namespace::Function") from a compiler's full signature: the last two parts of the
// qualified name, without return type, parameters, template arguments or anonymous namespaces. A lambda is
// named after the function it is written in. Names longer than the buffer are cut.
struct CallerName
{
    explicit CallerName(std::string_view prettyFunction) noexcept;
    std::string_view View() const noexcept { return {text, length}; }

    char text[128];
    std::size_t length = 0;
};

} // namespace kx4::os

// One line prefixed with the calling function's name: ORX_LOG("could not load %s", name).
#define ORX_LOG(...) ::kx4::os::LogFrom(std::source_location::current().function_name(), __VA_ARGS__)
