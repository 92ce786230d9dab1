/*
 * Lets scripts control the mouse cursor, read the last mouse position and start file drags. The
 * functions act on the current component, which keeps the state they share: the unbounded drag
 * flag and the offset at which the cursor returns. Starting an unbounded drag resets that offset,
 * later warp calls shift it, and while the flag is set, cursor changes are ignored.
 */
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"

#include <algorithm>

namespace orx::platform_gui
{
namespace
{

/** During a mouse event: the mouse moves without screen limits, hidden, until the button is released. */
int EnableUnboundedMouseDrag(lua_State* L)
{
    LuaComponent& component = CurrentComponent(L);
    const juce::MouseEvent* event = component.GetCurrentMouseEvent();
    // Outside a mouse event there is no input source to switch, so the call does nothing and
    // raises no error.
    if (event == nullptr)
    {
        return 0;
    }
    event->source.enableUnboundedMouseMovement(true, false);
    // Zero is not negative, so offsetMouseWarp takes effect from here on.
    component.SetCursorReturnOffset({0, 0});
    component.SetUnboundedDrag(true);
    return 0;
}

int IsUnboundedMouseDragEnabled(lua_State* L)
{
    lua_pushboolean(L, CurrentComponent(L).IsUnboundedDrag());
    return 1;
}

/** Moves where the cursor reappears after an unbounded drag; an offset with a negative coordinate is left alone. */
int OffsetMouseWarp(lua_State* L)
{
    const auto dx = int(luaL_checkinteger(L, 1));
    const auto dy = int(luaL_checkinteger(L, 2));
    LuaComponent& component = CurrentComponent(L);
    const juce::Point<int> offset = component.GetCursorReturnOffset();
    if (offset.x >= 0 && offset.y >= 0)
    {
        // Each coordinate stops at 0, so a shift cannot turn the offset negative and block later
        // calls. From (0, 0), a shift by (-5, 12) gives (0, 12), and then (3, -20) gives (3, 0).
        component.SetCursorReturnOffset({std::max(0, offset.x + dx), std::max(0, offset.y + dy)});
    }
    return 0;
}

// Parallel to kCursors: a name's position selects the cursor, so "finger" at index 9 gives
// PointingHandCursor. Add or move entries in both, and keep the closing null that ends the search.
const char* const kCursorNames[] = {"normal", "wait",      "hidden",          "caret",  "copy", "crosshair",
                                    "updown", "leftright", "updownleftright", "finger", "hand", nullptr};

constexpr juce::MouseCursor::StandardCursorType kCursors[] = {
    juce::MouseCursor::NormalCursor,
    juce::MouseCursor::WaitCursor,
    juce::MouseCursor::NoCursor,
    juce::MouseCursor::IBeamCursor,
    juce::MouseCursor::CopyingCursor,
    juce::MouseCursor::CrosshairCursor,
    juce::MouseCursor::UpDownResizeCursor,
    juce::MouseCursor::LeftRightResizeCursor,
    juce::MouseCursor::UpDownLeftRightResizeCursor,
    juce::MouseCursor::PointingHandCursor,
    juce::MouseCursor::DraggingHandCursor,
};

int SetMouseCursor(lua_State* L)
{
    // Checked before the drag test, so an unknown name raises an error even during a drag.
    const int choice = luaL_checkoption(L, 1, nullptr, kCursorNames);
    LuaComponent& component = CurrentComponent(L);
    // The cursor stays hidden for the length of an unbounded drag.
    if (!component.IsUnboundedDrag())
    {
        // A cursor requested during a drag is dropped here, not stored for later.
        component.setMouseCursor(kCursors[choice]);
    }
    return 0;
}

int GetMouseEventScreenPosition(lua_State* L)
{
    const juce::Point<int> position = CurrentComponent(L).GetLastMouseScreenPosition();
    lua_pushinteger(L, position.x);
    lua_pushinteger(L, position.y);
    return 2;
}

/** Offers one file to other programs by drag and drop, for copying only. */
int DragFile(lua_State* L)
{
    const juce::String path = juce::String::fromUTF8(luaL_checkstring(L, 1));
    LuaComponent& component = CurrentComponent(L);
    // The false argument forbids moving the file, so the receiving program cannot take it away
    // from its place.
    juce::DragAndDropContainer::performExternalDragDropOfFiles(juce::StringArray(path), false, &component);
    return 0;
}

constexpr luaL_Reg kMouseCursorFunctions[] = {
    {"enableUnboundedMouseDrag", EnableUnboundedMouseDrag},
    {"isUnboundedMouseDragEnabled", IsUnboundedMouseDragEnabled},
    {"offsetMouseWarp", OffsetMouseWarp},
    {"setMouseCursor", SetMouseCursor},
    {"getMouseEventScreenPosition", GetMouseEventScreenPosition},
    {"dragFile", DragFile},
};

} // namespace

std::span<const luaL_Reg> MouseCursorFunctions()
{
    // Refers to the static table above, so the caller may keep the span.
    return kMouseCursorFunctions;
}

} // namespace orx::platform_gui
