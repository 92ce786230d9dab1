/*
 * Gives the library that links it the synth's identity.
 */
#include "shells/lv2/identity.h"

namespace kx4::lv2
{

const Identity& ThisIdentity()
{
    return SynthIdentity();
}

} // namespace kx4::lv2
