/*
 * Writes diagnostic text to the standard streams, or hands it to a sink held in one shared atomic
 * pointer. The variadic functions gather their arguments into a va_list and print it or pass it
 * on. LogFrom also puts a caller's name in front: CallerName cuts the signature at its parameter
 * list, drops the return type, then copies the last two name parts into its own buffer.
 */
#include "platform/os/os_log.h"

#include <atomic>
#include <cstdio>

namespace kx4::os
{
namespace
{

std::atomic<RealTimeLogSink> g_realTimeSink{nullptr};

/** Past an operator's name that starts at `i` ("operator<", "operator()"), whose symbols are no brackets. */
std::size_t SkipOperator(std::string_view text, std::size_t i) noexcept
{
    constexpr std::string_view kOperator = "operator";
    const bool startsName = i == 0 || text[i - 1] == ':' || text[i - 1] == ' ';
    if (!startsName || text.substr(i, kOperator.size()) != kOperator)
        return i;
    i += kOperator.size();
    // Tested apart because '(' is not among the symbols below: for "A::operator()(int)" the scan
    // goes on at index 13, the real parameter list.
    if (text.substr(i, 2) == "()")
        return i + 2;
    while (i < text.size() && std::string_view("<>=!+-*/%&|^~,[]").find(text[i]) != std::string_view::npos)
        ++i;
    return i;
}

/** Where the parameter list starts: the first '(' outside template arguments, past an "operator()". */
std::size_t ParameterListStart(std::string_view text) noexcept
{
    // Counts open '<'. A '>' with none open is ignored, so the count cannot go negative and make a
    // later '(' miss the zero test.
    int depth = 0;
    for (std::size_t i = SkipOperator(text, 0); i < text.size(); i = SkipOperator(text, i + 1))
    {
        const char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0)
            return i;
    }
    return text.size();
}

/** The qualified name without the return type in front of it. */
std::string_view WithoutReturnType(std::string_view name) noexcept
{
    int depth = 0;
    // Moves past each space outside template arguments, so the last one wins: "std::map<int, A>
    // C::f" gives "C::f".
    std::size_t start = 0;
    for (std::size_t i = SkipOperator(name, 0); i < name.size(); i = SkipOperator(name, i + 1))
    {
        const char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0)
            start = i + 1;
    }
    return name.substr(start);
}

/** The parts of a qualified name that tell where a line comes from, each without its template arguments. */
struct NameParts
{
    std::string_view parts[2];
    int count = 0;

    void Add(std::string_view part) noexcept
    {
        // An angle at index 0 is kept, as cutting there would leave nothing; an operator keeps its
        // own because it may be the name itself.
        const std::size_t angle = part.find('<');
        if (angle != 0 && angle != std::string_view::npos && !part.starts_with("operator"))
            part = part.substr(0, angle);
        if (part.empty() || part == "{anonymous}" || part == "(anonymous namespace)")
            return;
        // Drops the older part: adding "Start" to "os" and "Engine" leaves "Engine" and "Start".
        if (count == 2)
        {
            parts[0] = parts[1];
            count = 1;
        }
        parts[count++] = part;
    }
};

NameParts LastParts(std::string_view name) noexcept
{
    NameParts result;
    int depth = 0;
    std::size_t start = 0;
    // Stops one short of the end, so name[i + 1] exists and i + 2 is at most the size; substr
    // would throw beyond it.
    for (std::size_t i = SkipOperator(name, 0); i + 1 < name.size(); i = SkipOperator(name, i + 1))
    {
        const char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ':' && name[i + 1] == ':' && depth == 0)
        {
            result.Add(name.substr(start, i - start));
            start = i + 2;
            i = SkipOperator(name, i + 2) - 1;
        }
    }
    result.Add(name.substr(start));
    return result;
}

void Append(CallerName& name, std::string_view part) noexcept
{
    // One byte stays free, so the zero-filled text remains terminated: at most 127 characters are
    // stored.
    for (const char c : part)
        if (name.length + 1 < sizeof(name.text))
            name.text[name.length++] = c;
}

} // namespace

CallerName::CallerName(std::string_view prettyFunction) noexcept : text{}
{
    // The parameters go first, since a space among them would pass for the end of the return type.
    const std::string_view qualified = WithoutReturnType(prettyFunction.substr(0, ParameterListStart(prettyFunction)));
    const NameParts parts = LastParts(qualified);
    for (int i = 0; i < parts.count; ++i)
    {
        if (i > 0)
            Append(*this, "::");
        Append(*this, parts.parts[i]);
    }
}

void LogText(const char* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    LogTextList(format, arguments);
    va_end(arguments);
}

void LogTextList(const char* format, std::va_list arguments) noexcept
{
    // One call holds the stream's lock for the whole text, so the line stays whole.
    std::vfprintf(stderr, format, arguments);
}

void LogTextToOutput(const char* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    flockfile(stdout);
    std::vfprintf(stdout, format, arguments);
    std::fflush(stdout);
    funlockfile(stdout);
    va_end(arguments);
}

void LogFrom(const char* prettyFunction, const char* format, ...) noexcept
{
    const CallerName caller(prettyFunction != nullptr ? prettyFunction : "");
    const std::string_view text(format);
    std::va_list arguments;
    va_start(arguments, format);
    // The line takes up to three writes; holding the stream's lock, which the same thread may take
    // again, keeps other threads' text out.
    flockfile(stderr);
    std::fprintf(stderr, "%.*s: ", static_cast<int>(caller.length), caller.text);
    std::vfprintf(stderr, format, arguments);
    if (!text.ends_with('\n'))
        std::fputc('\n', stderr);
    funlockfile(stderr);
    va_end(arguments);
}

void LogTextRealTime(const char* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    LogTextRealTimeList(format, arguments);
    va_end(arguments);
}

void LogTextRealTimeList(const char* format, std::va_list arguments) noexcept
{
    // Loaded once, so the null test and the call use the same pointer. The acquire pairs with the
    // release in SetRealTimeLogSink, so what the installer wrote beforehand is visible here.
    const RealTimeLogSink sink = g_realTimeSink.load(std::memory_order_acquire);
    // The sink's answer is ignored: a dropped line is not written to the stream instead.
    if (sink != nullptr)
        sink(format, arguments);
    else
        LogTextList(format, arguments);
}

void SetRealTimeLogSink(RealTimeLogSink sink) noexcept
{
    g_realTimeSink.store(sink, std::memory_order_release);
}

} // namespace kx4::os
