#pragma once

#include <lua.hpp>

namespace juce
{
class Graphics;
}

namespace orx
{

/** Interprets the drawing-operation list at the top of the Lua stack into `g`. The caller holds the state's Lua
    lock for the whole run and cuts the stack back afterwards. */
void DrawGCOperationList(lua_State* L, juce::Graphics& g);

} // namespace orx
