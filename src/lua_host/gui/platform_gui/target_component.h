#pragma once

#include <juce_graphics/juce_graphics.h>
#include <lua.hpp>

namespace orx
{

class LuaComponent;

/** The component a platformGUI function acts on when it takes no reference: the state's current component, else
    its main component. Raises "No GUI is associated to this Lua state." when there is neither. */
LuaComponent& CurrentComponent(lua_State* L);

/** The component a function with an optional reference at `index` acts on. A light userdata with a non-null
    address must designate a live component: a destroyed one raises "Trying to use component reference for a
    deleted object (cleanup bug in Lua)", any other address an error of its own. Anything else falls back to
    CurrentComponent. Errors are raised before the caller has any effect. */
LuaComponent& TargetComponent(lua_State* L, int index);

/** The state's main component. Raises "No main component is associated to this Lua state." when it is unset. */
LuaComponent& MainComponent(lua_State* L);

/** A script colour 0xRRGGBBAA as the framework's colour: the number truncated to 32 bits and rotated right by 8. */
juce::Colour ColourFromScript(lua_Number value);

} // namespace orx
