#pragma once

#include <lua.hpp>

namespace orx
{

/** Creates the metatables "LuaComponent.font" and "LuaComponent.bitmap" of the scripts' font and bitmap values. */
void RegisterFontAndBitmapValues(lua_State* L);

/** Registers `showAudioAndMidiSetup`, `quitProgram`, `showPatchInWindowTitle` (the standalone program's own;
    nothing in a plug-in, whose window is its host's), `getTextWidth`, `getMultiTextWidth` and the class
    `PlatformImage` into the global table `tableName`. */
void RegisterTextWidthAndPlatformImage(lua_State* L, const char* tableName);

} // namespace orx
