// The formatters as scripts see them: orxValueFormatters and the OrxValueFormatter class, driven from Lua.

#include "lua_host/formatters/value_formatters_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

// Each test gets its own Lua state with the standard libraries and the formatter API registered,
// so globals left by one script never reach another test.
class ValueFormattersLuaTest : public ::testing::Test
{
protected:
    ValueFormattersLuaTest() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        orx::InitValueFormattersLua(L);
    }
    ~ValueFormattersLuaTest() override { lua_close(L); }

    /** Runs a chunk; "" on success, else the error text. */
    std::string Run(const std::string& code)
    {
        // A failed load skips lua_pcall, and either failure leaves one error value on the stack.
        // The '=' makes Lua use the chunk name as it stands, hence the 'script:1:' prefix the
        // error tests expect.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=script") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    lua_State* L;
};

TEST_F(ValueFormattersLuaTest, ScriptsShowAndReadValuesThroughNamedFormatters)
{
    // The raw string needs its own delimiter because the script contains (flex)", whose bracket
    // and quote would end a plain one.
    EXPECT_EQ(Run(R"lua(
        local percent = orxValueFormatters.get("percent")
        assert(percent:ValueToString(0.5, 0, 1, 0.5) == "50.0%")
        assert(percent:StringToValue("25 %", 0.5, 0, 1, 0.5) == 0.25)
        assert(percent:SupportsStringToValue() == true)

        local flex = orxValueFormatters.get("percent normal (flex)")
        assert(flex:ValueToString(1000, 20, 20000, 1000) == "50.0%")

        assert(orxValueFormatters.get("hertz"):SupportsStringToValue() == true)
        assert(orxValueFormatters.get("full stereo pan"):SupportsStringToValue() == false)
        assert(orxValueFormatters.get("full stereo pan"):ValueToString(-0.25, -1, 1, 0) == "L 25")

        assert(orxValueFormatters.exists("percent") == true)
        assert(orxValueFormatters.exists("Percent") == false)
    )lua"),
              "");
}

TEST_F(ValueFormattersLuaTest, AnUnknownNameGivesTheFallback)
{
    // The notice about an unknown name goes to standard output, so it is captured around the
    // script; two failed lookups give two lines, in call order.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(R"(
        local fallback = orxValueFormatters.get("parsecs")
        assert(fallback:ValueToString(1.5, 0, 1, 0) == "1.50")
        assert(fallback:SupportsStringToValue() == false)
        assert(fallback:StringToValue("7", 0.25, 0, 1, 0) == 0.25)
        -- Numbers are names too.
        assert(orxValueFormatters.get(42):ValueToString(2, 0, 1, 0) == "2.00")
    )"),
              "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No formatter named 'parsecs' was defined.\nNo formatter named '42' was defined.\n");
}

TEST_F(ValueFormattersLuaTest, ArgumentErrorsNameTheArgument)
{
    // The object before the colon is not counted: 0.5, 0 and 1 are arguments 1 to 3, so the
    // missing one is number 4.
    EXPECT_EQ(Run(R"(orxValueFormatters.get("percent"):ValueToString(0.5, 0, 1))"),
              "script:1: bad argument #4 to 'ValueToString' (number expected, got no value)");
    // The number 0.5 passes where text is expected, so the first complaint is about argument 2.
    EXPECT_EQ(Run(R"(orxValueFormatters.get("percent"):StringToValue(0.5, "x", 0, 1, 0))"),
              "script:1: bad argument #2 to 'StringToValue' (number expected, got string)");
    EXPECT_EQ(Run(R"(orxValueFormatters.get({}))"), "script:1: bad argument #1 to 'get' (string expected, got table)");
    EXPECT_NE(Run(R"(orxValueFormatters.get("percent").ValueToString({}, 0.5, 0, 1, 0))"), "");
    // Scripts cannot make formatters of their own.
    EXPECT_NE(Run(R"(OrxValueFormatter())"), "");
}

TEST_F(ValueFormattersLuaTest, ASecondInitialisationChangesNothing)
{
    // The marker lives in the API table, so it would be lost if the second call put a new table in
    // its place.
    EXPECT_EQ(Run(R"(orxValueFormatters.custom = 1)"), "");
    orx::InitValueFormattersLua(L);
    EXPECT_EQ(Run(R"(assert(orxValueFormatters.custom == 1); assert(__orx_value_formatters_initialized == true))"), "");
}

} // namespace
