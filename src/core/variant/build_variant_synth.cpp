/*
 * Defines the same two functions for the synth build, with 34 host parameters, so a program links
 * one variant or the other.
 */
#include "core/build_variant.h"

namespace Voltarium
{

BuildKind GetBuildKind()
{
    return BuildKind::kSynth;
}

int GetNumHostParameters()
{
    return 34;
}

} // namespace Voltarium
