#pragma once

#include <cstddef>
#include <cstdint>

namespace kx4::os
{

// One 32-bit value from the kernel's secure random source (getrandom). Used to seed generators.
std::uint32_t SecureRandom32();

// Fills `size` bytes from the kernel's secure random source. Returns false when the source failed (kernels older
// than 3.17); the bytes are then unspecified.
bool SecureRandomBytes(void* output, std::size_t size);

} // namespace kx4::os
