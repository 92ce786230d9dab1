#include "lua_host/gui/drawing/gc_operation_list.h"

#include <juce_graphics/juce_graphics.h>

namespace orx
{

namespace
{

// Runs the list in slot 2 on the context in slot 1, inside the protected call.
int RunProtected(lua_State* L)
{
    auto* g = static_cast<juce::Graphics*>(lua_touserdata(L, 1));
    lua_settop(L, 2);
    DrawGCOperationList(L, *g);
    return 0;
}

} // namespace

void DrawGCOperationList(lua_State*, juce::Graphics&) {}

bool DrawGCOperationListProtected(lua_State* L, juce::Graphics& g, std::string& error)
{
    if (lua_checkstack(L, 3) == 0)
    {
        error = "stack overflow";
        return false;
    }
    const int list = lua_gettop(L);
    lua_pushcfunction(L, RunProtected);
    lua_pushlightuserdata(L, &g);
    lua_pushvalue(L, list);
    if (lua_pcall(L, 2, 0, 0) == 0)
    {
        return true;
    }
    const char* message = lua_tostring(L, -1);
    error = message != nullptr ? message : std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    lua_pop(L, 1);
    return false;
}

} // namespace orx
