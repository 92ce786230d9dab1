#pragma once

// A Lua state with the font and bitmap values, the text width functions and the font functions in `platformGUI`
// (as the editor's first component sets them up), and the font files of the build's data folder.

#include "lua_host/gui/fonts/font_functions.h"
#include "lua_host/gui/values/font_bitmap_registration.h"
#include "lua_host/gui/values/lua_font_value.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <lua.hpp>

#include <string>

#ifndef VOLTARIUM_DATA_DIR
#error "the target must define VOLTARIUM_DATA_DIR, the build tree's data folder"
#endif

namespace kx4::testing
{

inline juce::String DataFont(const char* name)
{
    return juce::File(VOLTARIUM_DATA_DIR).getChildFile("Fonts").getChildFile(name).getFullPathName();
}

class FontsTest : public ::testing::Test
{
protected:
    FontsTest() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        lua_newtable(L);
        const luaL_Reg functions[] = {{"createFont", orx::CreateFont},
                                      {"createFontInPoints", orx::CreateFontInPoints},
                                      {"copyFontWithPoints", orx::CopyFontWithPoints},
                                      {"copyFontWithUnderline", orx::CopyFontWithUnderline},
                                      {"getFontSizeInPoints", orx::GetFontSizeInPoints},
                                      {"measureText", orx::MeasureText},
                                      {nullptr, nullptr}};
        luaL_register(L, nullptr, functions);
        lua_setglobal(L, "platformGUI");
        orx::RegisterFontAndBitmapValues(L);
        orx::RegisterTextWidthAndPlatformImage(L, "platformGUI");
        SetGlobal("MEDIUM", DataFont("Roboto-Droid-Medium.ttf"));
        SetGlobal("REGULAR", DataFont("Roboto-Droid-Regular.ttf"));
    }
    ~FontsTest() override { lua_close(L); }

    void SetGlobal(const char* name, const juce::String& text)
    {
        lua_pushstring(L, text.toRawUTF8());
        lua_setglobal(L, name);
    }

    /** Runs a chunk with `P` = platformGUI; "" on success, else the error text without the chunk position. */
    std::string Run(const std::string& code)
    {
        const std::string chunk = "local P = platformGUI\n" + code;
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=s") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            if (message.rfind("s:", 0) == 0)
            {
                message.erase(0, message.find(": ") + 2);
            }
            return message;
        }
        return "";
    }

    double Number(const std::string& expression)
    {
        EXPECT_EQ(Run("result = " + expression), "") << expression;
        lua_getglobal(L, "result");
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    /** The record of the font value in the global; fails the test when there is none. */
    const orx::LuaFontRecord& Font(const char* global)
    {
        lua_getglobal(L, global);
        const orx::LuaFontRecord* record = orx::TestFontValue(L, -1);
        lua_pop(L, 1);
        if (record == nullptr)
        {
            ADD_FAILURE() << global << " holds no font";
            static const orx::LuaFontRecord none{};
            return none;
        }
        return *record;
    }

    lua_State* L;
};

} // namespace kx4::testing
