/*
 * Runs Lua source and script functions through lua_pcall, turning script errors into return values
 * and restoring a known stack height. Locked execution chains the pieces: take the lock, compile
 * the text with its argument prefix, call it, then copy the results into native values before
 * popping them. Optional functions are first looked up in a protected call of their own, and only
 * a value that is a function gets called.
 */
#include "lua_host/state/lua_calls.h"

#include "lua_host/chunks/code_loading.h"
#include "platform/os/os_log.h"

namespace orx
{
namespace
{

// Looks up upvalue-free: argument 1 the name, argument 2 the table name or nil. Returns the value found.
int LookUp(lua_State* L)
{
    if (lua_isnil(L, 2))
    {
        lua_getglobal(L, lua_tostring(L, 1));
        return 1;
    }
    lua_getglobal(L, lua_tostring(L, 2));
    if (lua_istable(L, -1))
        lua_getfield(L, -1, lua_tostring(L, 1));
    return 1;
}

} // namespace

LuaValue LuaValue::FromStack(lua_State* L, int index)
{
    LuaValue value;
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        value.kind = kNil;
        break;
    case LUA_TBOOLEAN:
        value.kind = kBoolean;
        value.flag = lua_toboolean(L, index) != 0;
        break;
    case LUA_TNUMBER:
        value.kind = kNumber;
        value.number = lua_tonumber(L, index);
        break;
    // lua_tolstring would turn a number into a string in its stack slot; the type switch keeps it
    // to real strings. The explicit size preserves embedded zero bytes.
    case LUA_TSTRING: {
        value.kind = kString;
        std::size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        value.text.assign(text, size);
        break;
    }
    default:
        value.kind = kOther;
        break;
    }
    return value;
}

bool RunLuaString(lua_State* L, const std::string& text, int keep)
{
    const int top = lua_gettop(L);
    const bool ok =
        LoadTextChunk(L, text.data(), text.size(), text.c_str()) == 0 && lua_pcall(L, 0, LUA_MULTRET, 0) == 0;
    // With keep = 1, a chunk returning three values leaves the first and one returning none leaves
    // nil; after a failure the slot holds the error message.
    lua_settop(L, top + keep);
    return ok;
}

bool IsLuaFunction(lua_State* L, const char* name, const char* tableName)
{
    // Globals may have metamethods that raise: the look-up runs protected.
    lua_pushcfunction(L, LookUp);
    lua_pushstring(L, name);
    if (tableName != nullptr)
        lua_pushstring(L, tableName);
    else
        lua_pushnil(L);
    if (lua_pcall(L, 2, 1, 0) != 0)
    {
        // Swaps the error message for nil, so callers find exactly one value on either path.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return lua_isfunction(L, -1);
}

bool CallLuaFunction(lua_State* L, const char* name, const char* tableName)
{
    const int top = lua_gettop(L);
    const bool ok = IsLuaFunction(L, name, tableName) && lua_pcall(L, 0, 0, 0) == 0;
    lua_settop(L, top);
    return ok;
}

bool LuaProtectedCall(lua_State* L, int argumentCount, int resultCount)
{
    if (lua_pcall(L, argumentCount, resultCount, 0) != 0)
    {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool LoadLuaChunkWithArgs(lua_State* L, const std::string& text)
{
    const std::string chunk = "local arg = {...};\n" + text;
    if (LoadTextChunk(L, chunk.data(), chunk.size(), chunk.c_str()) != 0)
    {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

LuaCallResult CallLuaCollectResults(lua_State* L, int argumentCount)
{
    LuaCallResult result;
    // Height below the function: with the function in slot 3 and two arguments, the top is 5 and
    // base is 2, so results start at slot 3.
    const int base = lua_gettop(L) - argumentCount - 1;
    if (lua_pcall(L, argumentCount, LUA_MULTRET, 0) != 0)
    {
        const char* message = lua_tostring(L, -1);
        kx4::os::LogTextToOutput("Error: %s\n", message != nullptr ? message : "(error object is not a string)");
        lua_pop(L, 1);
        result.failed = true;
        return result;
    }
    const int top = lua_gettop(L);
    for (int index = base + 1; index <= top; ++index)
        result.values.push_back(LuaValue::FromStack(L, index));
    lua_settop(L, base);
    return result;
}

LuaCallResult RunLuaChunkLocked(lua_State* L, MutexHandle lock, const std::string& text)
{
    // Held until return, so converting the results is covered as well as running the chunk.
    ScopedMutexLock hold(lock);
    if (!LoadLuaChunkWithArgs(L, text))
    {
        LuaCallResult result;
        result.failed = true;
        return result;
    }
    return CallLuaCollectResults(L, 0);
}

} // namespace orx
