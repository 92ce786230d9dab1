#pragma once

#include <juce_graphics/juce_graphics.h>
#include <lua.hpp>

namespace LuaIntf
{
class LuaRef;
}

// A script's font: a full userdata of one pointer, with the metatable "LuaComponent.font", that owns a heap
// LuaFontRecord. Collecting the value frees the record and clears the pointer, so a value seen after its
// collection (or collected twice) has no record.
//
// Message thread, under the instance's Lua lock; records are never shared between states.

namespace orx
{

inline constexpr const char* kLuaFontMetatable = "LuaComponent.font";

/** What a font value owns. The baseline offset centres a line of text vertically; it is computed once, at the
    height the font had when the record was made, and is not updated when the height changes later. */
struct LuaFontRecord
{
    juce::Font font;
    float baselineOffset = 0.0f;
};

/** Half of (ascent - descent) of the font at its present height. */
float ComputeBaselineOffset(const juce::Font& font);

/** Pushes a new font value owning a record of the font with that offset. Creates the metatable if it is missing. */
LuaFontRecord& PushFontValue(lua_State* L, const juce::Font& font, float baselineOffset);

/** Pushes a new font value whose offset is computed from the font at its present height. */
LuaFontRecord& PushFontValue(lua_State* L, const juce::Font& font);

/** The record of the font value at the index; null once the value was collected. A value that is not a font value
    raises the Lua argument error naming "LuaComponent.font". */
LuaFontRecord* CheckFontValue(lua_State* L, int index);

/** The record of the font value at the index, or null when the value is no font value or has no record. Never
    raises. */
LuaFontRecord* TestFontValue(lua_State* L, int index);

/** True when the value at the index is a font value (with or without its record). */
bool IsFontValue(lua_State* L, int index);

/** The record of a font value held by a reference, or null when the reference is empty or nil or the value is not
    a full userdata. A full userdata of another kind raises the argument error naming "LuaComponent.font". */
LuaFontRecord* LuaRefToFont(const LuaIntf::LuaRef& ref);

/** Creates the metatable "LuaComponent.font" with its methods `__gc`, `LineHeight`, `ExactHeight` and
    `SetExtraKerningFactor`; does nothing when the state has it already. */
void CreateFontMetatable(lua_State* L);

} // namespace orx
