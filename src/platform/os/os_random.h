#pragma once

#include <cstdint>

namespace voltarium::os
{

// One 32-bit value from the kernel's secure random source (getrandom). Used to seed generators.
std::uint32_t SecureRandom32();

} // namespace voltarium::os
