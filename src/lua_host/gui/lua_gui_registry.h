#pragma once

/** Registry keys a Lua state's editor components share. The first non-raw component of a state marks the state
    as initialised and becomes its main component; every event handler sets the current component for the
    length of its script call, so that platformGUI functions without a component reference act on it. */
namespace orx::lua_gui_registry
{

inline constexpr const char* kInitialized = "LuaComponentInitialized";
inline constexpr const char* kMainComponent = "LuaMainComponent";
inline constexpr const char* kCurrentComponent = "LuaCurrentComponent";

} // namespace orx::lua_gui_registry
