#pragma once

#include <juce_graphics/juce_graphics.h>
#include <lua.hpp>

namespace orx
{

struct LuaFontRecord;

/** Reads the operands of one drawing-list operation from the Lua stack, where the interpreter pushed them: operand
    j (counting from 1) is at stack index `base + j`.

    Plain kinds (integer, number, text, boolean) convert anything silently: a value of the wrong kind reads as 0,
    empty or false. Kinds that name a native object or a choice raise the Lua auxiliary library's errors. */
class GCOperands
{
public:
    /** `position` is the list slot of the operation's code, which messages name. */
    GCOperands(lua_State* L, int base, int position) : L_(L), base_(base), position_(position) {}

    lua_State* state() const { return L_; }
    int position() const { return position_; }
    int stackIndex(int j) const { return base_ + j; }

    /** A number truncated toward zero, a numeric string converted, anything else 0; wraps to 32 bits. */
    int integer(int j) const;
    /** The number as a 32-bit float; anything that is no number 0. */
    float number(int j) const;
    /** The number as a 32-bit float, then truncated toward zero (NaN 0; beyond the int range clamped). */
    int truncated(int j) const;
    /** Nil or absent gives the default; anything else must convert to a number (argument error otherwise). */
    float optionalNumber(int j, float fallback) const;
    /** The rectangle of four numbers x, y, width, height from operand j on. */
    juce::Rectangle<float> area(int j) const { return {number(j), number(j + 1), number(j + 2), number(j + 3)}; }
    /** Four integers red, green, blue, alpha from operand j on, each taken modulo 256. */
    juce::Colour colour(int j) const;
    /** One number whose low 32 bits read as 0xRRGGBBAA. */
    juce::Colour packedColour(int j) const;
    /** The image of a "LuaComponent.bitmap" value (argument error for another value). A bitmap without an image
        raises "<operation>: invalid image provided at operation <position>.". */
    const juce::Image& bitmap(int j, const char* operation) const;
    /** The image of a bitmap value or of a bound framework image; anything else, a bitmap without an image
        included, raises the type error for "LuaComponent.bitmap or juce::image". */
    const juce::Image& image(int j) const;
    /** The record of a "LuaComponent.font" value (argument error for another value, or for a collected one). */
    const LuaFontRecord& font(int j) const;
    /** The text of a string or number; empty for anything else. */
    juce::String text(int j) const;
    /** "unknown", "left" (also nil or absent), "right" or "center" as the framework's horizontal flags 0, 1, 2, 4;
        another string raises "invalid option". */
    juce::Justification justification(int j) const;
    /** Lua truth. */
    bool boolean(int j) const;

private:
    lua_State* L_;
    int base_;
    int position_;
};

/** Truncates toward zero into the int range: NaN gives 0, values beyond the range its nearest end. */
int TruncateToInt(double value);

/** The low 32 bits of the value truncated toward zero; NaN and infinities give 0. */
juce::uint32 LowBits32(double value);

} // namespace orx
