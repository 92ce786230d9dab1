/*
 * Asks the scripts for folder paths and turns the answers into C++ strings. Both public functions
 * go through CallGetDataPath, which either leaves one result on the Lua stack or throws.
 * SetDataPathsFromLua insists on text and passes two folders on until it has succeeded once;
 * GetDataPathFromLua asks anew at every call.
 */
#include "product_common/kernel/data_paths_from_lua.h"

#include <atomic>

#include "platform/luaintf/LuaException.h"
#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"

namespace
{

std::atomic<bool> dataPathsTaken{false};

// Leaves getDataPath(name)'s first result on the stack, or throws with the traceback.
void CallGetDataPath(lua_State* L, const char* name)
{
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_remove(L, -2);
    // An absolute index, so it still names the handler after the function and its argument are
    // pushed above it.
    const int handler = lua_gettop(L);
    lua_getglobal(L, "callbacks");
    // When callbacks is nil, the nil itself is called, so the failure happens inside lua_pcall and
    // gets a traceback.
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "getDataPath");
        lua_remove(L, -2);
    }
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 1, handler) != 0)
    {
        lua_remove(L, handler);
        throw LuaIntf::LuaException::popFrom(L);
    }
    lua_remove(L, handler);
}

// The Lua auxiliary library's string check: numbers convert, anything else is an error.
int CheckString(lua_State* L)
{
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    return 1;
}

std::string RequireText(lua_State* L, const char* name)
{
    CallGetDataPath(L, name);
    // luaL_checkstring raises a Lua error on a wrong type, so it runs in a protected call of its
    // own.
    lua_pushcfunction(L, CheckString);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0)
        throw LuaIntf::LuaException::popFrom(L);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Copied before the pop, because Lua may free the text once nothing refers to it.
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

} // namespace

void SetDataPathsFromLua(lua_State* L)
{
    if (L == nullptr || dataPathsTaken.load())
        return;
    const int top = lua_gettop(L);
    // Both texts are fetched before either is handed on, so a failure on the second sets neither
    // folder.
    const std::string fonts = RequireText(L, "Fonts");
    const std::string bitmaps = RequireText(L, "Bitmaps");
    lua_settop(L, top);
    FontFactory::SetFontPath(juce::String::fromUTF8(fonts.data(), static_cast<int>(fonts.size())));
    ImageFactory::SetBitmapPath(juce::String::fromUTF8(bitmaps.data(), static_cast<int>(bitmaps.size())));
    dataPathsTaken.store(true);
}

std::string GetDataPathFromLua(lua_State* L, const char* name)
{
    const int top = lua_gettop(L);
    CallGetDataPath(L, name);
    std::string result;
    // lua_tolstring returns null for other types, which assign must not be given.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
    {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.assign(text, length);
    }
    lua_settop(L, top);
    return result;
}
