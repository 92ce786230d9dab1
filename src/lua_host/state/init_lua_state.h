#pragma once

#include <string>

#include <lua.hpp>

#include "lua_host/state/host_text.h"

namespace orx
{

// Sets up an instance's state, discarding every error on the way (set-up always completes):
//  1. OpenLuaLibraries; 2. print = debugPrint; 3. the host text (prelude as code, named texts as string globals);
//  4. ORX_IS_STANDALONE from the process-wide standalone flag; 5. in developer builds only, when
//  ORX_LOAD_FROM_BUILD_DIRECTORY is non-empty, the developer source root chunk, whose success skips step 6;
//  6. the support script (see support_script.h). Either pointer may be null.
void InitLuaState(lua_State* L, const std::string* supportPath, const HostText* hostText);

} // namespace orx
