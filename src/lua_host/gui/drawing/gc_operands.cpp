/*
 * Turns Lua stack slots into the numbers, colours, images, fonts and texts that drawing operations
 * use. Numbers take one of two ways to an int: integer() wraps through LowBits32, while
 * truncated() goes through a float and clamps in TruncateToInt. Colours build on the wrapping way.
 * Readers of native objects and choices raise a Lua error on a bad value and so do not return to
 * the operation.
 */
#include "lua_host/gui/drawing/gc_operands.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include "lua_host/gui/values/lua_bitmap_value.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaObject.h"

namespace orx
{

namespace
{

constexpr const char* kImageTypeName = "LuaComponent.bitmap or juce::image";

// luaL_typerror raises but is declared to return an int, so the hint after it tells the compiler
// that control ends there.
[[noreturn]] void RaiseTypeError(lua_State* L, int index, const char* expected)
{
    luaL_typerror(L, index, expected);
    __builtin_unreachable();
}

// A framework image bound as a class of the binding kit (derived classes too), or null for any other value.
const juce::Image* BoundImage(lua_State* L, int index)
{
    if (LuaIntf::detail::classAt(L, index) == nullptr)
    {
        return nullptr;
    }
    // A LuaTypeError becomes null, so that image() can raise its own message naming both accepted
    // types.
    try
    {
        return static_cast<const juce::Image*>(
            LuaIntf::detail::toObject(L, index, typeid(juce::Image), false, false, nullptr));
    }
    catch (const LuaIntf::LuaTypeError&)
    {
        return nullptr;
    }
}

} // namespace

int TruncateToInt(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    // Both ends of the int range are exact as doubles. They are compared before the cast, because
    // casting a value outside the range is undefined.
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return value <= low    ? std::numeric_limits<int>::min()
           : value >= high ? std::numeric_limits<int>::max()
                           : static_cast<int>(value);
}

juce::uint32 LowBits32(double value)
{
    if (!std::isfinite(value))
    {
        return 0;
    }
    // fmod is exact, so this is the low word of any integer a double can hold.
    constexpr double word = 4294967296.0;
    // The truncation comes first so that -0.5 gives 0 and does not wrap. fmod keeps the sign, so
    // -1 stays -1 here and becomes 4294967295 below.
    double low = std::fmod(std::trunc(value), word);
    if (low < 0.0)
    {
        low += word;
    }
    return static_cast<juce::uint32>(low);
}

int GCOperands::integer(int j) const
{
    // Wraps where truncated() clamps: 4294967301 reads as 5, and 4294967295 as -1.
    return static_cast<int>(LowBits32(lua_tonumber(L_, stackIndex(j))));
}

float GCOperands::number(int j) const
{
    return static_cast<float>(lua_tonumber(L_, stackIndex(j)));
}

int GCOperands::truncated(int j) const
{
    return TruncateToInt(number(j));
}

float GCOperands::optionalNumber(int j, float fallback) const
{
    return static_cast<float>(luaL_optnumber(L_, stackIndex(j), fallback));
}

juce::Colour GCOperands::colour(int j) const
{
    const auto component = [this](int k) { return static_cast<juce::uint8>(integer(k) & 0xFF); };
    return juce::Colour(component(j), component(j + 1), component(j + 2), component(j + 3));
}

juce::Colour GCOperands::packedColour(int j) const
{
    const juce::uint32 rgba = LowBits32(lua_tonumber(L_, stackIndex(j)));
    // Rotates the alpha byte to the top, where the framework expects it: 0xFF800040 becomes
    // 0x40FF8000.
    return juce::Colour((rgba >> 8) | (rgba << 24));
}

const juce::Image& GCOperands::bitmap(int j, const char* operation) const
{
    const juce::Image* image = CheckBitmapValue(L_, stackIndex(j));
    if (image == nullptr || !image->isValid())
    {
        // Does not return, so the dereference below is reached only with a valid image.
        luaL_error(L_, "%s: invalid image provided at operation %d.", operation, position_);
    }
    return *image;
}

const juce::Image& GCOperands::image(int j) const
{
    const int index = stackIndex(j);
    if (const juce::Image* fromBitmap = TestBitmapValue(L_, index); fromBitmap != nullptr)
    {
        if (fromBitmap->isValid())
        {
            return *fromBitmap;
        }
    }
    else if (const juce::Image* bound = BoundImage(L_, index); bound != nullptr)
    {
        // Not tested for validity, unlike a bitmap value; an operation that divides by the image
        // size has to check it, as DrawImageFitted does.
        return *bound;
    }
    RaiseTypeError(L_, index, kImageTypeName);
}

const LuaFontRecord& GCOperands::font(int j) const
{
    const LuaFontRecord* record = CheckFontValue(L_, stackIndex(j));
    if (record == nullptr)
    {
        RaiseTypeError(L_, stackIndex(j), kLuaFontMetatable);
    }
    return *record;
}

juce::String GCOperands::text(int j) const
{
    const int index = stackIndex(j);
    // Checked first because lua_tolstring gives null for other types. It turns a number into a
    // string in its stack slot, which leaves the list's own slot as it was.
    if (lua_type(L_, index) != LUA_TSTRING && lua_type(L_, index) != LUA_TNUMBER)
    {
        return {};
    }
    std::size_t length = 0;
    const char* bytes = lua_tolstring(L_, index, &length);
    return juce::String::fromUTF8(bytes, static_cast<int>(length));
}

juce::Justification GCOperands::justification(int j) const
{
    // The index of a name selects its flag, so both arrays must keep the same order; the null ends
    // the list for luaL_checkoption.
    static const char* const names[] = {"unknown", "left", "right", "center", nullptr};
    static const int flags[] = {0, juce::Justification::left, juce::Justification::right,
                                juce::Justification::horizontallyCentred};
    return juce::Justification(flags[luaL_checkoption(L_, stackIndex(j), "left", names)]);
}

bool GCOperands::boolean(int j) const
{
    // Only nil, an absent value and false give false; the number 0 gives true.
    return lua_toboolean(L_, stackIndex(j)) != 0;
}

} // namespace orx
