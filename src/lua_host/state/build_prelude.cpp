/*
 * Selects one of two fixed Lua texts by build kind; the pointer refers to a string literal, so no
 * caller frees it.
 */
#include "lua_host/state/build_prelude.h"

namespace orx
{

const char* BuildPrelude(Voltarium::BuildKind kind)
{
    // Scripts and tools match these texts exactly, blanks included.
    if (kind == Voltarium::BuildKind::kEffect)
    {
        return "PRODUCT_DIRECTORY=[[voltarium_kx4]] EFFECT_VERSION=true BUILD_TYPE='effect' NAME_SUFFIX=[[ Effect]]  "
               "PLUG_IN_TOPOLOGY=[[effect]] PLUG_IN_TOPOLOGY_NAME=[[Effect]]  "
               "LUA_SRC_SOURCE_PATHS='src/lua_common/?.lua;src/lua_2/?.lua;'; ";
    }
    // Every kind other than kEffect gets the synth text, including any kind added later without
    // its own branch.
    return "PRODUCT_DIRECTORY=[[voltarium_kx4]] SYNTH_VERSION=true BUILD_TYPE='synth' NAME_SUFFIX=[[ Synth]]  "
           "PLUG_IN_TOPOLOGY=[[synth]] PLUG_IN_TOPOLOGY_NAME=[[Synth]]  "
           "LUA_SRC_SOURCE_PATHS='src/lua_common/?.lua;src/lua_2/?.lua;'; ";
}

} // namespace orx
