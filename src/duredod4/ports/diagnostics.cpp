#include "duredod4/ports/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace nd4
{
namespace
{

void WriteToStderr(const char* line) noexcept
{
    std::fputs(line, stderr);
}

std::atomic<DiagnosticSink> g_sink{&WriteToStderr};

} // namespace

void SetDiagnosticSink(DiagnosticSink sink) noexcept
{
    g_sink.store(sink != nullptr ? sink : &WriteToStderr, std::memory_order_release);
}

void ReportAssertFailed(const char* source, int line) noexcept
{
    char text[160];
    std::snprintf(text, sizeof(text), "Assert failed %s:%d\n", source, line);
    g_sink.load(std::memory_order_acquire)(text);
}

void ReportLine(const char* text) noexcept
{
    g_sink.load(std::memory_order_acquire)(text);
}

} // namespace nd4
