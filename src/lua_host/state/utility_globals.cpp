/*
 * Native functions that scripts see as globals, installed in three groups so that the caller
 * decides when each appears. The two printing functions treat errors differently: debugPrint
 * builds its whole line in a protected call before writing, while LuaFlushingPrint writes each
 * argument as it goes and lets errors reach the script.
 */
#include "lua_host/state/utility_globals.h"

#include <cstdio>
#include <string>

#include "core/base_services.h"

namespace orx
{
namespace
{

int LuaMsleep(lua_State* L)
{
    const lua_Integer milliseconds = luaL_checkinteger(L, 1);
    if (milliseconds > 0)
        SleepMs(static_cast<int>(milliseconds));
    return 0;
}

int LuaTimestamp(lua_State* L)
{
    lua_pushnumber(L, GetTimeInSeconds());
    return 1;
}

int LuaCTraceback(lua_State* L)
{
    // Scripts compare against this text.
    lua_pushliteral(L, "traceback not supported on Windows");
    return 1;
}

int LuaStringToPtr(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    void* pointer = nullptr;
    // Text that does not parse as a pointer gives a null light userdata, not a Lua error.
    if (std::sscanf(text, "%p", &pointer) != 1)
        pointer = nullptr;
    lua_pushlightuserdata(L, pointer);
    return 1;
}

int LuaPtrToString(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    char text[32];
    std::snprintf(text, sizeof(text), "%p", lua_touserdata(L, 1));
    lua_pushstring(L, text);
    return 1;
}

// pcallLocked(lock, function, ...): the lock is only type-checked; whoever entered the state holds it already.
int LuaPcallLocked(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    // The top minus the lock and the function is the argument count: pcallLocked(lock, f, a, b)
    // has top 4 and passes 2. The call consumes everything above slot 1.
    const int status = lua_pcall(L, lua_gettop(L) - 2, LUA_MULTRET, 0);
    lua_pushboolean(L, status == 0);
    // The status takes the lock's slot, so the whole stack is the result: true and f's results, or
    // false and the error.
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Builds debugPrint's text; runs protected, so that a failing __tostring cannot lose the line.
int BuildDebugText(lua_State* L)
{
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    lua_getglobal(L, "tostring");
    // An absolute index, because the buffer may keep pieces on the stack while it grows, and a
    // relative one would then point elsewhere.
    const int tostring = lua_gettop(L);
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        // A result that is neither string nor number is dropped to keep the stack balanced for the
        // buffer; its tab is still added.
        if (lua_isstring(L, -1))
            luaL_addvalue(&buffer);
        else
            lua_pop(L, 1);
        // The tab follows every argument, the last included: debugPrint("a", 1) yields a, tab, 1,
        // tab, newline.
        luaL_addchar(&buffer, '\t');
    }
    luaL_addchar(&buffer, '\n');
    luaL_pushresult(&buffer);
    return 1;
}

int LuaDebugPrint(lua_State* L)
{
    lua_pushcfunction(L, BuildDebugText);
    // Moves the builder below the arguments, as lua_pcall expects; the top minus one is then the
    // argument count.
    lua_insert(L, 1);
    // A failed build leaves its error message, which is sent in place of the line.
    lua_pcall(L, lua_gettop(L) - 1, 1, 0);
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    // Null here means an error object that is neither string nor number.
    if (text == nullptr)
    {
        text = "error in debug_print";
        size = std::char_traits<char>::length(text);
    }
    std::fwrite(text, 1, size, stdout);
    std::fflush(stdout);
    return 0;
}

int LuaIsDebugBuild(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

int LuaGetBitness(lua_State* L)
{
    lua_pushinteger(L, 64);
    return 1;
}

int LuaGetProcessorFamily(lua_State* L)
{
    lua_pushliteral(L, "Intel");
    return 1;
}

void SetGlobal(lua_State* L, const char* name, lua_CFunction function)
{
    lua_pushcfunction(L, function);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

} // namespace

void RegisterUtilityGlobals(lua_State* L)
{
    SetGlobal(L, "msleep", LuaMsleep);
    SetGlobal(L, "timestamp", LuaTimestamp);
    SetGlobal(L, "c_traceback", LuaCTraceback);
    SetGlobal(L, "stringToPtr", LuaStringToPtr);
    SetGlobal(L, "ptrToString", LuaPtrToString);
    SetGlobal(L, "pcallLocked", LuaPcallLocked);
}

void RegisterDebugPrint(lua_State* L)
{
    SetGlobal(L, "debugPrint", LuaDebugPrint);
}

void RegisterBuildGlobals(lua_State* L)
{
    SetGlobal(L, "isDebugBuild", LuaIsDebugBuild);
    SetGlobal(L, "getBitness", LuaGetBitness);
    SetGlobal(L, "getProcessorFamily", LuaGetProcessorFamily);
}

int LuaFlushingPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    // Looked up on each call, so a script's replacement of tostring takes effect.
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i)
    {
        // The function stays on top between rounds: the call consumes this copy and the pop below
        // removes the result.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        if (text == nullptr)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            std::fputc('\t', stdout);
        std::fwrite(text, 1, size, stdout);
        lua_pop(L, 1);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace orx
