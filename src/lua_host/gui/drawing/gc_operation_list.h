#pragma once

#include <string>

#include <lua.hpp>

namespace juce
{
class Graphics;
}

namespace orx
{

/** Interprets the drawing-operation list at the top of the Lua stack into `g`.

    A list is a Lua table whose field "n" counts the array slots to interpret; the slots hold operation codes, each
    followed by its operands. The run saves the context's state on entry and restores it when it ends, also when it
    ends early. An unknown code prints "UNKNOWN GC OPERATION: <code>" to stderr and drops the rest of the list
    without an error. A bad operand raises a Lua error that ends the run; the context is restored while the error
    unwinds. The caller holds the state's Lua lock for the whole run and cuts the stack back afterwards. */
void DrawGCOperationList(lua_State* L, juce::Graphics& g);

/** As DrawGCOperationList, but a Lua error ends only the drawing: it is caught, its message stored in `error`, and
    false returned. For paint callbacks, which run outside any protected Lua call. The list stays on the stack. */
bool DrawGCOperationListProtected(lua_State* L, juce::Graphics& g, std::string& error);

} // namespace orx
