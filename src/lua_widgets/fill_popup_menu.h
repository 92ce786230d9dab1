#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/luaintf/LuaRef.h"

namespace orx::ui
{

/** Adds the entries of a script's menu table to `menu`, between two 3-pixel spacers, recursing into submenus.

    Each value of the table is an entry table (other values are skipped with a line on standard output):
    [1] text; `id` makes it selectable; `disabled` and `checked` (booleans, or functions called once now with the
    entry); `keys`, the text of the keys that choose a selectable entry without the menu, shown at its right;
    `submenu`/`subMenu` a nested menu table. Texts "-" (line separator of `height`, default 9), "--"
    (spacer of `spaceHeight`, default 3), "---" (the framework's separator) and "-cmd-" (a command item:
    `commandManager`, `commandId`, `label`) are special; an entry without `id` is a section header.

    Selectable entries are numbered from `counter` on, across the whole tree; a submenu entry with an `id` takes
    its number after its own entries. With `disabledItemClickable`, disabled entries stay selectable and only take
    `disabledTextColour`; the others take `textColour` (`tickedTextColour` when ticked).

    Lua errors (a missing text, an error in a `disabled` or `checked` function, a bad command manager) propagate;
    the caller must be inside a Lua call, on whose thread `L` the entry functions run. */
void FillPopupMenuFromLuaTable(lua_State* L, juce::PopupMenu& menu, const LuaIntf::LuaRef& menuTable, int& counter,
                               juce::Colour textColour, juce::Colour disabledTextColour, juce::Colour tickedTextColour,
                               bool disabledItemClickable);

} // namespace orx::ui
