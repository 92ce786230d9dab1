/*
 * Implements the bitmap userdata that scripts hold: one pointer to a heap juce::Image, with sizes
 * reported in scaled component pixels. The push functions make a value, the check and test
 * functions read the pointer back, and the collector decides through the bitmap cache whether the
 * image is deleted. The scaling factor lives in the image's properties rather than in the
 * userdata, so values that refer to the same image agree on it.
 */
#include "lua_host/gui/values/lua_bitmap_value.h"

#include "lua_host/gui/bitmaps/bitmap_cache_membership.h"

namespace orx
{
namespace
{

const juce::Identifier kScaling("scaling");

juce::Image** CheckBitmapSlot(lua_State* L, int index)
{
    return static_cast<juce::Image**>(luaL_checkudata(L, index, kLuaBitmapMetatable));
}

int CollectBitmap(lua_State* L)
{
    juce::Image** slot = CheckBitmapSlot(L, 1);
    // An image in the cache belongs to the cache and other values may point at it, so only an
    // image outside it is deleted.
    if (*slot != nullptr && !IsImageInBitmapCache(*slot))
    {
        delete *slot;
    }
    *slot = nullptr;
    return 0;
}

/** trunc(pixels x scaling); 0 without pixels. */
int PushScaledSize(lua_State* L, int (juce::Image::*size)() const)
{
    const juce::Image* image = CheckBitmapValue(L, 1);
    if (image == nullptr)
    {
        return 0;
    }
    // Multiplied first and cut afterwards: 101 pixels at scaling 0.5 give 50.5, pushed as 50.
    const int scaled = image->isValid() ? static_cast<int>((image->*size)() * GetImageScaling(*image)) : 0;
    lua_pushinteger(L, scaled);
    return 1;
}

int Width(lua_State* L)
{
    return PushScaledSize(L, &juce::Image::getWidth);
}

int Height(lua_State* L)
{
    return PushScaledSize(L, &juce::Image::getHeight);
}

int SetScaling(lua_State* L)
{
    juce::Image* image = CheckBitmapValue(L, 1);
    const auto factor = static_cast<float>(luaL_checknumber(L, 2));
    if (image != nullptr)
    {
        SetImageScaling(*image, factor);
    }
    return 0;
}

int Scaling(lua_State* L)
{
    const juce::Image* image = CheckBitmapValue(L, 1);
    if (image == nullptr)
    {
        return 0;
    }
    lua_pushnumber(L, GetImageScaling(*image));
    return 1;
}

} // namespace

float GetImageScaling(const juce::Image& image)
{
    // The test comes first because an image without pixels has no property set to read.
    if (!image.isValid())
    {
        return 1.0f;
    }
    const juce::NamedValueSet* properties = image.getProperties();
    // The default of 0 lets a missing property and a stored 0 meet in the one test below, which
    // turns both into 1.
    const auto scaling = static_cast<float>(properties->getWithDefault(kScaling, 0.0));
    return scaling == 0.0f ? 1.0f : scaling;
}

void SetImageScaling(juce::Image& image, float factor)
{
    if (image.isValid())
    {
        // JUCE keeps the properties with the shared pixel data, so other juce::Image objects
        // referring to the same pixels see the new factor too.
        image.getProperties()->set(kScaling, factor);
    }
}

// An uncached image may be handed over only once: a second value for it would delete it again on
// collection.
void PushBitmapValue(lua_State* L, juce::Image* image)
{
    auto** slot = static_cast<juce::Image**>(lua_newuserdata(L, sizeof(juce::Image*)));
    *slot = image;
    CreateBitmapMetatable(L);
    luaL_getmetatable(L, kLuaBitmapMetatable);
    lua_setmetatable(L, -2);
}

juce::Image& PushNewBitmapValue(lua_State* L, const juce::Image& image)
{
    // The slot exists before the image, so that a failing allocation of either leaks nothing.
    PushBitmapValue(L, nullptr);
    auto** slot = static_cast<juce::Image**>(lua_touserdata(L, -1));
    *slot = new juce::Image(image);
    return **slot;
}

juce::Image* CheckBitmapValue(lua_State* L, int index)
{
    return *CheckBitmapSlot(L, index);
}

juce::Image* TestBitmapValue(lua_State* L, int index)
{
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack level.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
    {
        return nullptr;
    }
    luaL_getmetatable(L, kLuaBitmapMetatable);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    // Read after the pop, so that a negative index counts from the caller's stack top again.
    return same ? *static_cast<juce::Image**>(lua_touserdata(L, index)) : nullptr;
}

void CreateBitmapMetatable(lua_State* L)
{
    if (luaL_newmetatable(L, kLuaBitmapMetatable) != 0)
    {
        static const luaL_Reg methods[] = {{"__gc", CollectBitmap},    {"Width", Width},     {"Height", Height},
                                           {"SetScaling", SetScaling}, {"Scaling", Scaling}, {nullptr, nullptr}};
        // The metatable serves as its own __index, which is how a script's bitmap:Width() finds
        // the method.
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        luaL_register(L, nullptr, methods);
    }
    lua_pop(L, 1);
}

} // namespace orx
