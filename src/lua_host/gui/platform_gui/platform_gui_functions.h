#pragma once

#include <lua.hpp>

#include <span>

// The native functions of the `platformGUI` table, by group. Every function runs on the message thread inside a
// script call that holds the instance's Lua lock; none takes the lock again. Functions that act on a component
// resolve it as target_component.h describes, before any effect.

namespace orx::platform_gui
{

/** redraw, getComponentRef, getMainComponentRef, forceOnTop, setTimerInterval, isDebugBuild. */
std::span<const luaL_Reg> ReferenceRepaintTimerFunctions();

/** getComponentSize, getCanonicalWindowSize, setComponentSize, setJuceSizerEnabled, setScaling, getScaling,
    getCurrentMaximumScaling, hasHighDPIScreen, enableHighDPIMode. */
std::span<const luaL_Reg> SizeScalingFunctions();

/** enableUnboundedMouseDrag, isUnboundedMouseDragEnabled, offsetMouseWarp, setMouseCursor,
    getMouseEventScreenPosition, dragFile. */
std::span<const luaL_Reg> MouseCursorFunctions();

/** loadPNGFile, loadPNGString, savePNGFile, getCachedBitmap, addCachedBitmap, createBitmap, cropBitmap,
    renderGCOnBitmap, renderGCOnBluredBitmap. */
std::span<const luaL_Reg> BitmapFunctions();

/** createFont, createFontInPoints, copyFontWithPoints, copyFontWithUnderline, getFontSizeInPoints, measureText. */
std::span<const luaL_Reg> FontFunctions();

/** createRawLuaComponent. */
std::span<const luaL_Reg> RawComponentFunctions();

/** showTextField … restoreTextFieldEditState: the target component's single-line text field (text_fields/). */
std::span<const luaL_Reg> SingleLineTextFieldFunctions();

/** showMultiLineTextField … restoreMultiLineTextFieldEditState: the current component's multi-line text field. */
std::span<const luaL_Reg> MultiLineTextFieldFunctions();


} // namespace orx::platform_gui
