#pragma once

#include <random>

#include "platform/os/os_random.h"

namespace nd4
{

/** The generator a randomised module owns: a 32-bit Mersenne Twister seeded once, from one value of the secure
    random source, so that two instances of a module never play the same sequence. Call it from the module's
    constructor; drawing numbers afterwards is allocation-free. */
inline std::mt19937 MakeSeededGenerator()
{
    return std::mt19937(kx4::os::SecureRandom32());
}

} // namespace nd4
