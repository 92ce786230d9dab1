#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "gui/look/context_menu_look.h"

namespace orx::ui
{

/** `showContextMenu(menu, callback, options)`: builds a pop-up menu from the menu table (fill_popup_menu.h), shows it
    without waiting and later calls callback with the chosen item's number (0: none). Returns 0, or -1 without showing
    anything when menu is not a table.

    options (any keys may be missing; not a table: defaults, and the menu opens at the mouse): "font" (required in a
    table), "hasShadow", "disabledItemClickable", "backgroundColor", "textColor", "highlightColor",
    "highlightTextColor", "headerTextColor", "disabledTextColor", "minWidth", and `x`, `y` to open the menu at that
    point of the editor component instead of at the mouse. */
int ShowContextMenu(lua_State* L);

/** The context menu look with the defaults of a menu whose options say nothing. */
std::shared_ptr<ContextMenuLook> MakeDefaultContextMenuLook();

/** The factor by which `component` appears on the screen: its own and its parents' transforms and desktop scales,
    relative to the framework's global scale. */
float ScreenScaleOf(const juce::Component& component);

} // namespace orx::ui
