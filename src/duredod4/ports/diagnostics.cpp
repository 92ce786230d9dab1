#include "duredod4/ports/diagnostics.h"

#include "platform/os/os_log.h"

namespace nd4
{

void ReportAssertFailed(const char* source, int line) noexcept
{
    voltarium::os::LogTextRealTime("Assert failed %s:%d\n", source, line);
}

void ReportLine(const char* text) noexcept
{
    voltarium::os::LogTextRealTime("%s", text);
}

} // namespace nd4
