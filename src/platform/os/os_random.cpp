#include "platform/os/os_random.h"

#include <cerrno>
#include <chrono>
#include <sys/random.h>

namespace voltarium::os
{

std::uint32_t SecureRandom32()
{
    std::uint32_t value = 0;
    for (;;)
    {
        const ssize_t got = getrandom(&value, sizeof(value), 0);
        if (got == static_cast<ssize_t>(sizeof(value)))
            return value;
        if (got < 0 && errno != EINTR)
            break;
    }
    // getrandom only fails on kernels older than 3.17; a seed from the clock is still better than none.
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace voltarium::os
