/*
 * Formats assertion reports and passes other text through "%s", so percent signs in it print
 * literally.
 */
#include "duredod4/ports/diagnostics.h"

#include "platform/os/os_log.h"

namespace nd4
{

void ReportAssertFailed(const char* source, int line) noexcept
{
    kx4::os::LogTextRealTime("Assert failed %s:%d\n", source, line);
}

void ReportLine(const char* text) noexcept
{
    kx4::os::LogTextRealTime("%s", text);
}

} // namespace nd4
