/*
 * Runs the binding functions once per Lua state. A flag among the state's own globals records that
 * it was done, so a second call on the same state returns early while a new state is bound afresh.
 */
#include <cstdio>
#include <exception>

#include "engine/lua/document_lua.h"
#include "engine/lua/module_factory_lua.h"
#include "engine/lua/synth_lua.h"
#include "engine/synth.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

constexpr const char* kBoundFlag = "__voltarium_lua_bindings_initialized";

bool IsBound(lua_State* L)
{
    // The raw access bypasses any metatable on the globals table, so a script's __index hook
    // neither runs nor answers for the flag.
    lua_pushstring(L, kBoundFlag);
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool bound = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return bound;
}

void MarkBound(lua_State* L)
{
    lua_pushstring(L, kBoundFlag);
    lua_pushboolean(L, 1);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

} // namespace

void InitLuaBindings(lua_State* L, Synth& engine)
{
    if (IsBound(L))
        return;
    try
    {
        BindSynthModule(L, engine);
        BindModuleFactory(L);
        BindDocumentClass(L);
    }
    catch (const std::exception& error)
    {
        // The flag stays unset, so that a later call binds again.
        kx4::os::LogText("Caught exception calling Lua from Voltarium::InitLuaBindings(): %s\n", error.what());
        return;
    }
    // Reached only when all three binders returned without throwing.
    MarkBound(L);
}

} // namespace Voltarium
