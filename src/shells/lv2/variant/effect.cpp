/*
 * Gives the library that links it the effect's identity.
 */
#include "shells/lv2/identity.h"

namespace kx4::lv2
{

const Identity& ThisIdentity()
{
    return EffectIdentity();
}

} // namespace kx4::lv2
