#include "lua_host/state/init_lua_state.h"

#include "core/standalone_flag.h"
#include "lua_host/developer/developer_build.h"
#include "lua_host/developer/developer_source_root.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/support_script.h"

namespace orx
{
namespace
{

void RunHostText(lua_State* L, const HostText& hostText)
{
    if (!hostText.prelude.empty())
        RunLuaString(L, hostText.prelude);
    // Raw sets: a metatable the prelude may have given the globals cannot raise outside a protected call.
    for (const auto& [name, value] : hostText.globals)
    {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushlstring(L, value.data(), value.size());
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
}

int OpenLibraries(lua_State* L)
{
    OpenLuaLibraries(L);
    return 0;
}

bool LoadFromDeveloperTree(lua_State* L)
{
    if (!developer::SourceTreeRequested())
        return false;
    // The data folders are assembled in the build tree, not the source tree; a support script that runs instead
    // sets its own.
    if (const std::string dataRoot = developer::DataRoot(); !dataRoot.empty())
    {
        lua_pushlstring(L, dataRoot.data(), dataRoot.size());
        lua_setglobal(L, "PRODUCT_DATA_ROOT");
    }
    return developer::RunDeveloperSourceRootChunk(L, developer::SourceRoot());
}

} // namespace

void InitLuaState(lua_State* L, const std::string* supportPath, const HostText* hostText)
{
    lua_cpcall(L, OpenLibraries, nullptr); // protected, so that even running out of memory leaves a usable state
    lua_settop(L, 0);
    RunLuaString(L, "print = debugPrint or print");
    if (hostText != nullptr)
        RunHostText(L, *hostText);
    RunLuaString(L, Voltarium::IsStandaloneFlagSet() ? "ORX_IS_STANDALONE=true" : "ORX_IS_STANDALONE=false");
    if (LoadFromDeveloperTree(L))
        return;
    if (supportPath != nullptr)
        RunSupportScript(L, *supportPath);
}

} // namespace orx
