#include "platform/os/os_error_text.h"

#include <cstring>

namespace kx4::os
{

std::string ErrorText(int error)
{
    char buffer[256];
    // The GNU variant answers a pointer that need not be the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace kx4::os
