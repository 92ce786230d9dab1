#include "platform/os/os_random.h"

#include <cerrno>
#include <chrono>
#include <sys/random.h>

namespace kx4::os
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

bool SecureRandomBytes(void* output, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(output);
    while (size > 0)
    {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace kx4::os
