#pragma once

#include <lua.hpp>

namespace orx::ui
{

/** Binds `Component` (any `juce::Component`, never owned by Lua) and `Viewport` (`orx::CustomViewport`, derived from
    `Component`) into the global table `tableName`. A component whose native object is a viewport reaches Lua as a
    `Viewport`.

    Component methods: SetVisible, SetBounds, SetTopLeftPosition, SetSize, GetX, GetY, GetWidth, GetHeight, OrderFront,
    CreateComponentSnapshot (a bitmap value), SetParent (a Component, Viewport or nil), SetParentUnsafe (a component
    address as light userdata; anything else detaches). Viewport: `Viewport()` makes one, which the Lua component the
    script runs for deletes when it goes (the value then refuses every call), SetScrollBarsShown, SetSingleStepSizes, SetScrollBarThickness, SetThumbColor, SetBackgroundColor,
    SetScrollBarAutoHide, SetLuaComponentContents (a component address it then owns; anything else changes nothing). */
void BindComponentClasses(lua_State* L, const char* tableName);

} // namespace orx::ui
