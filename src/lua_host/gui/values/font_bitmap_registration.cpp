/*
 * Makes a Lua state ready for the scripts' fonts, bitmaps and text measuring, and gives them three
 * functions that act on the standalone program. Those three look the program up in a shared slot
 * at call time and do nothing while the slot is empty. The module binding runs before the plain C
 * functions are added, because they go into the global table it opens.
 */
#include "lua_host/gui/values/font_bitmap_registration.h"

#include "lua_host/gui/standalone_interface.h"
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "lua_host/gui/values/text_width_functions.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx
{
namespace
{

/** Pixels x scaling, not truncated; 0 without pixels. */
double ScaledWidth(const juce::Image& image)
{
    // Keeps the fraction: 101 pixels at scaling 0.5 give 50.5, where the bitmap value's own Width
    // method gives 50.
    return image.isValid() ? image.getWidth() * static_cast<double>(GetImageScaling(image)) : 0.0;
}

double ScaledHeight(const juce::Image& image)
{
    return image.isValid() ? image.getHeight() * static_cast<double>(GetImageScaling(image)) : 0.0;
}

int ShowAudioAndMidiSetup(lua_State*)
{
    // The slot is read once, so the null test and the call use the same pointer.
    if (StandaloneInterface::Standalone* program = StandaloneInterface::Slot().load())
    {
        program->OpenAudioAndMidiSetup();
    }
    return 0;
}

int QuitProgram(lua_State*)
{
    if (StandaloneInterface::Standalone* program = StandaloneInterface::Slot().load())
    {
        program->RequestQuit();
    }
    return 0;
}

int ShowPatchInWindowTitle(lua_State* L)
{
    size_t length = 0;
    // A missing or wrong argument raises here, before any std::string exists that the error could
    // skip destroying.
    const char* patch = luaL_checklstring(L, 1, &length);
    if (StandaloneInterface::Standalone* program = StandaloneInterface::Slot().load())
    {
        program->ShowPatchInTitle(std::string(patch, length));
    }
    return 0;
}

void SetFunction(lua_State* L, int table, const char* name, lua_CFunction function)
{
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name);
}

} // namespace

void RegisterFontAndBitmapValues(lua_State* L)
{
    CreateFontMetatable(L);
    CreateBitmapMetatable(L);
}

void RegisterTextWidthAndPlatformImage(lua_State* L, const char* tableName)
{
    LuaIntf::LuaBinding(L)
        .beginModule(tableName)
        .beginClass<juce::Image>("PlatformImage")
        .addProperty("Width", &ScaledWidth)
        .addProperty("Height", &ScaledHeight)
        .endClass()
        .endModule();

    lua_getfield(L, LUA_GLOBALSINDEX, tableName);
    // An absolute index, still right after SetFunction pushes the function above the table.
    const int table = lua_gettop(L);
    SetFunction(L, table, "showAudioAndMidiSetup", ShowAudioAndMidiSetup);
    SetFunction(L, table, "quitProgram", QuitProgram);
    SetFunction(L, table, "showPatchInWindowTitle", ShowPatchInWindowTitle);
    SetFunction(L, table, "getTextWidth", GetTextWidth);
    SetFunction(L, table, "getMultiTextWidth", GetMultiTextWidth);
    lua_pop(L, 1);
}

} // namespace orx
