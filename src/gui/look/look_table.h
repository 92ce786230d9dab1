#pragma once

struct lua_State;

namespace VoltariumGUI
{

/** Publishes the rack editor's look to the editor scripts as the global `look`, so that the windows, tree views,
    menus, text fields and scroll bars they draw themselves match the native ones. Three groups of read-only
    constants:
    - `look.colors`: 32-bit RGBA numbers (red in the highest byte, alpha in the lowest);
    - `look.sizes`: font heights in points and the scroll bar width in pixels;
    - `look.fonts`: font file names in the product's font folder.
    Assigning to an entry raises a Lua error and keeps the value. Calling it again on the same state reuses the
    tables. Message thread, on the editor's state. */
void LuaBindLook(lua_State* L);

} // namespace VoltariumGUI
