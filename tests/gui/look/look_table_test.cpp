// The editor's look as the scripts read it: the global `look` on a bare Lua state.

#include "gui/look/look_table.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace VoltariumGUI::testing
{
namespace
{

// Each test gets its own Lua state with the standard libraries, which the scripts need for assert
// and tostring, and with `look` bound. Globals set by one Run call are still there for the next.
class LookTable : public ::testing::Test
{
protected:
    LookTable() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        LuaBindLook(L);
    }
    ~LookTable() override { lua_close(L); }

    /** Runs a chunk; "" on success, else the error text. */
    std::string Run(const std::string& code)
    {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=script") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            // Both a compile error and a runtime error leave one message on the stack. The text
            // belongs to Lua, so it is copied before the pop that restores the stack.
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    lua_State* L;
};

// Colours carry alpha in the lowest byte, unlike JUCE's ARGB: 0xff3d78ac there is 0x3D78ACFF here,
// and 404232191 is 0x181817FF. White, 0xFFFFFFFF, must arrive as a positive number; as a signed
// 32-bit value it would be -1.
TEST_F(LookTable, ScriptsReadColoursAsRgbaNumbersSizesAndFontFiles)
{
    EXPECT_EQ(Run(R"lua(
        local function check(group, key, expected)
            local value = look[group][key]
            assert(value == expected, group .. "." .. key .. " is " .. tostring(value))
        end
        check("colors", "tooltipBubbleBackground", 404232191)
        check("colors", "tooltipBubbleBorder", 0xD1D1CDFF)
        check("colors", "tooltipBubbleText", 0xD1D1CDFF)
        check("colors", "darkSelection", 0x3D78ACFF)
        check("colors", "darkTreeViewSelectedText", 0xFFFFFFFF)
        check("colors", "rackScrollbarBackground", 0x2D2D2DFF)
        check("colors", "dropDownMenuBackground", 0x3B3D3EFF)
        check("sizes", "tooltipBubbleFontPoints", 10)
        check("sizes", "dropDownMenuFontPoints", 12)
        check("sizes", "scrollbarWidth", 10)
        check("fonts", "textEditor", "Roboto-Droid-Regular.ttf")
        check("fonts", "treeViewSection", "Roboto-Droid-Medium.ttf")
        check("fonts", "moduleDisplay", "Roboto-Droid-Medium.ttf")
        check("fonts", "tooltipBubble", "Roboto-Bold.ttf")
    )lua"),
              "");
}

TEST_F(LookTable, EntriesAreReadOnlyAndASecondBindingReusesTheTables)
{
    // Searches for part of the message, so a script position in front of it does not matter.
    EXPECT_NE(Run("look.sizes.scrollbarWidth = 12").find("property 'scrollbarWidth' is read-only"), std::string::npos);
    EXPECT_EQ(Run("assert(look.sizes.scrollbarWidth == 10)"), "");

    ASSERT_EQ(Run("colorsBefore = look.colors"), "");
    LuaBindLook(L);
    // Lua compares tables by identity, so equality here means the same table and not a copy with
    // equal entries.
    EXPECT_EQ(Run("assert(look.colors == colorsBefore); assert(look.colors.darkSelection == 0x3D78ACFF)"), "");
}

} // namespace
} // namespace VoltariumGUI::testing
