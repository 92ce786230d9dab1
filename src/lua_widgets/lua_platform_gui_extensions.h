#pragma once

#include <lua.hpp>

namespace orx
{

/** Registers every widget library into an editor state: the widget classes and `showContextMenu` into
    `platformGUI`, then the classes of DeclareLuaWidgetClasses. */
void RegisterLuaWidgets(lua_State* L);

/** Makes every editor state of the process get RegisterLuaWidgets (through the editor's extension slot). Call
    before the first editor opens; calling it again changes nothing. */
void InstallLuaWidgets();

/** Registers the Lua widget classes (`Component`, `Viewport`, the tree views) into the global table `tableName`.
    A second call on the same state registers nothing. */
void RegisterLuaPlatformGUIExtensions(lua_State* L, const char* tableName);

/** Registers `showContextMenu` into the global table `tableName`. */
void RegisterShowContextMenu(lua_State* L, const char* tableName);

namespace ui
{
/** Declares the popup value, popup value editor, painter object and waveform classes, in that order. */
void DeclareLuaWidgetClasses(lua_State* L);
} // namespace ui

} // namespace orx
