#include "duredod4/ports/diagnostics.h"

#include <cstdio>

namespace nd4
{

void ReportAssertFailed(const char* source, int line) noexcept
{
    std::fprintf(stderr, "Assert failed %s:%d\n", source, line);
}

void ReportLine(const char* text) noexcept
{
    std::fputs(text, stderr);
}

} // namespace nd4
