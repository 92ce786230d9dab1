/*
 * Shares one atomic flag across threads.
 */
#include "core/standalone_flag.h"

#include <atomic>

namespace Voltarium
{
namespace
{

std::atomic<bool> standaloneFlag{false};

} // namespace

void SetStandaloneFlag(bool standalone) noexcept
{
    // A reader whose acquire load sees this value also sees the writes made before it.
    standaloneFlag.store(standalone, std::memory_order_release);
}

bool IsStandaloneFlagSet() noexcept
{
    return standaloneFlag.load(std::memory_order_acquire);
}

} // namespace Voltarium
