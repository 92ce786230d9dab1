#pragma once

#include "core/build_variant.h"

namespace orx
{

// The build prelude of the product configuration: the first part of the host text, which tells the scripts which
// build they run in (SYNTH_VERSION or EFFECT_VERSION, BUILD_TYPE, NAME_SUFFIX, PLUG_IN_TOPOLOGY,
// PLUG_IN_TOPOLOGY_NAME) and where the shared sources lie (PRODUCT_DIRECTORY, LUA_SRC_SOURCE_PATHS).
const char* BuildPrelude(Voltarium::BuildKind kind);

} // namespace orx
