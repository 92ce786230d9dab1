/*
 * Gives scripts their bitmap functions: loading and saving PNG, creating, cropping, caching and
 * drawing into bitmaps. The main component holds a set of image addresses that marks which bitmaps
 * may be drawn into. Created bitmaps and cropped copies enter that set, decoded PNGs do not, and
 * the render functions refuse a bitmap that is missing from it. The cache stores the mark with the
 * image, so fetching a cached bitmap enters it in the set of the component that asks.
 */
#include "lua_host/gui/bitmaps/bitmap_cache.h"
#include "lua_host/gui/bitmaps/image_crop.h"
#include "lua_host/gui/bitmaps/pixel_images.h"
#include "lua_host/gui/bitmaps/png_files.h"
#include "lua_host/gui/bitmaps/render_to_bitmap.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/values/lua_bitmap_value.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace orx::platform_gui
{
namespace
{

constexpr const char* kNotEditable = "Expected editable bitmap object created with createBitmap.";

juce::File FileAtPath(const char* path)
{
    // Relative paths are taken from the working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path));
}

// The set is keyed by address, so it must hold the image inside the new Lua value, not the one
// passed in.
void PushEditableBitmap(lua_State* L, LuaComponent& main, const juce::Image& image)
{
    juce::Image& owned = PushNewBitmapValue(L, image);
    main.GetEditableBitmaps().insert(&owned);
}

int LoadPNGFile(lua_State* L)
{
    MainComponent(L);
    const char* path = luaL_checkstring(L, 1);
    juce::FileInputStream in(FileAtPath(path));
    if (!in.openedOk())
    {
        return luaL_error(L, "Could not open PNG file: %s", path);
    }
    juce::MemoryBlock data;
    in.readIntoMemoryBlock(data);
    // Opening succeeds for a file of any content; whether it is a PNG shows here, hence the two
    // separate errors.
    const juce::Image image = DecodePNG(data.getData(), data.getSize());
    if (!image.isValid())
    {
        return luaL_error(L, "PNG file %s is not valid.", path);
    }
    PushNewBitmapValue(L, image);
    return 1;
}

int LoadPNGString(lua_State* L)
{
    MainComponent(L);
    size_t size = 0;
    // The length is taken along because PNG data contains zero bytes.
    const char* data = luaL_checklstring(L, 1, &size);
    const juce::Image image = DecodePNG(data, size);
    if (!image.isValid())
    {
        return luaL_error(L, "Provided PNG data is not valid.");
    }
    PushNewBitmapValue(L, image);
    return 1;
}

int SavePNGFile(lua_State* L)
{
    const juce::Image* image = CheckBitmapValue(L, 1);
    const char* path = luaL_checkstring(L, 2);
    // A bitmap value without an image gives false instead of an error, as does a failed save; the
    // path argument is still checked.
    lua_pushboolean(L, image != nullptr && SavePNG(*image, FileAtPath(path)));
    return 1;
}

/** createBitmap(width, height, "single" | "rgb" | "rgba", [packed pixel rows]) -> a new editable bitmap. */
int CreateBitmap(lua_State* L)
{
    static const char* const kLayouts[] = {"single", "rgb", "rgba", nullptr};
    LuaComponent& main = MainComponent(L);
    const lua_Integer width = luaL_checkinteger(L, 1);
    const lua_Integer height = luaL_checkinteger(L, 2);
    // The position of the name in kLayouts is cast to the enum, so both must keep the same order.
    // With no default given, a missing layout raises an error.
    const auto layout = PixelLayout(luaL_checkoption(L, 3, nullptr, kLayouts));
    // Checked before any pixels are allocated.
    luaL_argcheck(L, width >= 1 && width <= kMaxBitmapSide, 1, "width must be 1 to 16384");
    luaL_argcheck(L, height >= 1 && height <= kMaxBitmapSide, 2, "height must be 1 to 16384");

    const int bytesPerPixel = BytesPerPixel(layout);
    const char* data = nullptr;
    if (!lua_isnoneornil(L, 4))
    {
        size_t size = 0;
        data = luaL_checklstring(L, 4, &size);
        // With both sides at most 16384 and 4 bytes per pixel, the product is at most 1073741824,
        // which still fits the int used in the message. At 3 bytes per pixel, a 2 by 3 bitmap
        // needs exactly 18 bytes.
        const size_t expected = size_t(width) * size_t(height) * size_t(bytesPerPixel);
        if (size != expected)
        {
            // The given size has no such limit, so it is capped at INT_MAX before the cast.
            return luaL_error(L, "Data size is %d, expected %d (width * height * %d byte per pixel)",
                              int(std::min<size_t>(size, INT_MAX)), int(expected), bytesPerPixel);
        }
    }
    juce::Image image = CreateClearedImage(layout, int(width), int(height));
    if (data != nullptr)
    {
        // Reads exactly the number of bytes checked above; the string is still on the Lua stack,
        // which keeps the pointer valid.
        CopyPixelsIntoImage(image, layout, data);
    }
    PushEditableBitmap(L, main, image);
    return 1;
}

/** cropBitmap(bitmap, [granularity = 1]) -> bitmap, x, y, width, height of the part that is not transparent. */
int CropBitmap(lua_State* L)
{
    LuaComponent& main = MainComponent(L);
    const juce::Image* image = CheckBitmapValue(L, 1);
    const lua_Integer granularity = luaL_optinteger(L, 2, 1);
    // A granularity of 0 would divide by zero; a huge one would ask for a huge image.
    luaL_argcheck(L, granularity >= 1 && granularity <= kMaxBitmapSide, 2, "granularity must be 1 to 16384");
    if (image == nullptr)
    {
        // No results at all, so the script sees nil for the bitmap; a fully transparent image ends
        // the same way below.
        return 0;
    }
    // The other formats carry no alpha channel to search for transparency.
    if (image->getFormat() != juce::Image::ARGB)
    {
        return luaL_error(L, "cropBitmap: bitmap must be in RGBA format.");
    }
    const std::optional<juce::Rectangle<int>> area = FindOpaqueArea(*image, int(granularity));
    if (!area)
    {
        return 0;
    }
    if (area->getWidth() == image->getWidth() && area->getHeight() == image->getHeight())
    {
        // Nothing to cut off, so the script gets the same bitmap value back, not a copy, and its
        // editable mark stays as it was.
        lua_pushvalue(L, 1);
    }
    else
    {
        // The cropped copy is editable even if the source bitmap was not.
        PushEditableBitmap(L, main, CopyImageArea(*image, *area));
    }
    lua_pushinteger(L, area->getX());
    lua_pushinteger(L, area->getY());
    lua_pushinteger(L, area->getWidth());
    lua_pushinteger(L, area->getHeight());
    return 5;
}

/** The bitmap at argument 2, which the main component must hold as editable. */
juce::Image& CheckEditableBitmap(lua_State* L, LuaComponent& main)
{
    juce::Image* image = CheckBitmapValue(L, 2);
    // The null test comes first; a bitmap loaded from PNG fails the second test unless it has been
    // marked editable.
    if (image == nullptr || main.GetEditableBitmaps().count(image) == 0)
    {
        luaL_argerror(L, 2, kNotEditable);
    }
    return *image;
}

/** renderGCOnBitmap(list, bitmap, [scale = 1], [filter = "lanczos4"], [gamma = 1]). */
int RenderGCOnBitmapFunction(lua_State* L)
{
    LuaComponent& main = MainComponent(L);
    juce::Image& bitmap = CheckEditableBitmap(L, main);
    const lua_Number scale = luaL_optnumber(L, 3, 1.0);
    // Checked before anything is allocated: the temporary image is the bitmap's size divided by the scale.
    luaL_argcheck(L, scale > 0, 3, "scale must be greater than 0");
    // Copied into a std::string because the stack is cut below, after which Lua may free the
    // argument.
    const std::string filter = luaL_optstring(L, 4, "lanczos4");
    const lua_Number gamma = luaL_optnumber(L, 5, 1.0);
    // Leaves the list alone on the stack for the renderer, so this must follow the reading of the
    // other arguments.
    lua_settop(L, 1);
    RenderGCOnBitmap(L, bitmap, scale, filter, gamma);
    return 0;
}

// Same checks and stack handling as renderGCOnBitmap, but it takes no scale, filter or gamma.
int RenderGCOnBluredBitmap(lua_State* L)
{
    LuaComponent& main = MainComponent(L);
    juce::Image& bitmap = CheckEditableBitmap(L, main);
    lua_settop(L, 1);
    RenderGCOnBlurredBitmap(L, bitmap);
    return 0;
}

/** addCachedBitmap(name, bitmap or nil, [text]): the cache owns the image from now on. */
int AddCachedBitmap(lua_State* L)
{
    LuaComponent& main = MainComponent(L);
    const std::string name = luaL_checkstring(L, 1);
    // An explicit nil is accepted as "no image", but leaving the argument out raises an error.
    luaL_checkany(L, 2);
    juce::Image* image = lua_isnil(L, 2) ? nullptr : CheckBitmapValue(L, 2);
    // Stays unset when no text is given, which keeps "no text" apart from an empty text.
    std::optional<std::string> text;
    if (!lua_isnoneornil(L, 3))
    {
        text = luaL_checkstring(L, 3);
    }
    // Looked up now, since the cache has no access to this component's set when another one
    // fetches the image.
    const bool editable = image != nullptr && main.GetEditableBitmaps().count(image) != 0;
    BitmapCache::Get().Add(name, image, editable, text);
    return 0;
}

/** getCachedBitmap(name) -> bitmap or nil, text or nil, true; nothing for a name never added. */
int GetCachedBitmap(lua_State* L)
{
    LuaComponent& main = MainComponent(L);
    const std::string name = luaL_checkstring(L, 1);
    const std::optional<BitmapCache::Entry> entry = BitmapCache::Get().FindEntry(name);
    if (!entry)
    {
        return 0;
    }
    if (entry->image != nullptr)
    {
        if (entry->editable)
        {
            // Marks the image for this main component, which may not be the one that created it;
            // without this the render functions would refuse it.
            main.GetEditableBitmaps().insert(entry->image);
        }
        PushBitmapValue(L, entry->image);
    }
    else
    {
        lua_pushnil(L);
    }
    const std::optional<std::string> text = BitmapCache::Get().FindText(name);
    if (text)
    {
        lua_pushlstring(L, text->data(), text->size());
    }
    else
    {
        lua_pushnil(L);
    }
    // Tells a known name from an unknown one even when both image and text are nil.
    lua_pushboolean(L, 1);
    return 3;
}

// The names on the left are what scripts call, so changing one breaks the scripts that use it.
constexpr luaL_Reg kBitmapFunctions[] = {
    {"loadPNGFile", LoadPNGFile},
    {"loadPNGString", LoadPNGString},
    {"savePNGFile", SavePNGFile},
    {"getCachedBitmap", GetCachedBitmap},
    {"addCachedBitmap", AddCachedBitmap},
    {"createBitmap", CreateBitmap},
    {"cropBitmap", CropBitmap},
    {"renderGCOnBitmap", RenderGCOnBitmapFunction},
    {"renderGCOnBluredBitmap", RenderGCOnBluredBitmap},
};

} // namespace

std::span<const luaL_Reg> BitmapFunctions()
{
    // The span carries the table's length, so the table needs no closing null entry.
    return kBitmapFunctions;
}

} // namespace orx::platform_gui
