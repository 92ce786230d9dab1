#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

namespace orx
{
class LuaComponent;
}

namespace orx::ui
{

/** What the creation tables of the popup value and its editor give; defaults as a table without the key. */
struct PopupStyle
{
    juce::Colour backgroundColour{0xff000000};
    juce::Colour textColour{0xffffffff};
    juce::Colour borderColour{0xff444444};
    // Editor only.
    juce::Colour cursorColour{0xffff0000};
    juce::Colour highlightColour{0x33888888};
    float borderWidth = 1.0f;
    juce::Font font;
    std::int32_t width = 65;
    // Editor only; read and kept, the editor is always kBubbleHeight high.
    std::int32_t height = 25;
};

/** Both popups are this many unscaled pixels high. */
inline constexpr int kBubbleHeight = 25;

/** Helpers the two Lua constructors share. The creation table is at `table` of L's stack; errors are Lua errors. */
namespace popup_table
{

/** Raises "font is required." when "font" is nil, and an error when it is no font value; else the font. */
juce::Font ReadFont(lua_State* L, int table);

/** The colour number under `key` (see lua_colour.h), `fallback` when nil; another type raises the argument error
    "number expected, got <type>". */
juce::Colour ReadColour(lua_State* L, int table, const char* key, juce::Colour fallback);

/** The number under `key`, `fallback` when nil; another type raises the argument error. */
double ReadNumber(lua_State* L, int table, const char* key, double fallback);

/** The number conversion of `key` truncated to an integer; 0 when it does not convert. */
std::int32_t ReadCoordinate(lua_State* L, int table, const char* key);

/** Where the wrapper's top-left corner goes so that the arrow tip (the middle of its left edge) lands on point (x, y)
    of the component, given in the component's unscaled pixels. */
juce::Point<int> PlaceArrowTip(const LuaComponent& component, std::int32_t x, std::int32_t y, int wrapperHeight);

/** Popups are desktop windows: scripts may make them on the message thread only (else a Lua error). */
void RequireMessageThread(lua_State* L);

} // namespace popup_table

} // namespace orx::ui
