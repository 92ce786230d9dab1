#include "lua_host/gui/drawing/gc_operation_list.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <juce_graphics/juce_graphics.h>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"
#include "lua_host/gui/drawing/gc_run_state.h"
#include "platform/os/os_log.h"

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

void DrawGCOperationList(lua_State* L, juce::Graphics& g)
{
    GCRunState state(g);
    // The longest record is a code and 17 operands; the stack is cut back after each.
    luaL_checkstack(L, 30, "drawing list");
    const int list = lua_gettop(L);
    // Raw slot reads need a table; anything else is a picture with nothing in it.
    if (!lua_istable(L, list))
    {
        return;
    }
    lua_getfield(L, list, "n");
    const GCOperands count(L, list, 0);
    // Room for the operands of the last record, which may lie behind n.
    const int n = std::min(count.integer(1), std::numeric_limits<int>::max() - 32);
    lua_settop(L, list);

    int i = 1;
    while (i <= n)
    {
        lua_rawgeti(L, list, i);
        const int code = GCOperands(L, list, i).integer(1);
        const GCOperationSpec* operation = FindGCOperation(code);
        if (operation == nullptr)
        {
            kx4::os::LogText("UNKNOWN GC OPERATION: %d\n", code);
            return;
        }
        for (int j = 1; j <= operation->operandCount; ++j)
        {
            lua_rawgeti(L, list, i + j);
        }
        const GCOperands operands(L, list + 1, i);
        operation->perform(GCOperationCall{operands, g, state});
        lua_settop(L, list);
        i += 1 + operation->operandCount;
    }
}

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
