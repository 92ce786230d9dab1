/*
 * Fixes the effect build's kind and its 38 host parameters.
 */
#include "core/build_variant.h"

namespace Voltarium
{

BuildKind GetBuildKind()
{
    return BuildKind::kEffect;
}

int GetNumHostParameters()
{
    return 38;
}

} // namespace Voltarium
