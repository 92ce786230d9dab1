// A state in a host whose locale has a decimal comma: the scripts still read and write numbers with a period and
// compare strings byte by byte, neither the set-up nor a script changes the locale of the host's process or thread,
// and the host's own functions that a script calls run in the host's locale.

#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/init_lua_state.h"
#include "lua_host/state/lua_state.h"
#include "support/decimal_comma_locale.h"
#include "support/locale_names.h"
#include "support/required_locales.h"

namespace lua_host_test
{
namespace
{

using kx4::testing::DecimalCommaLocale;
using kx4::testing::ProcessLocale;
using kx4::testing::ScopedThreadLocale;
using kx4::testing::ThreadLocale;

// A function of the host's as a script calls it: notes the locale of the thread it runs on, in the list its
// upvalue points to, and raises an error when its argument is "fail".
int HostFunction(lua_State* L)
{
    static_cast<std::vector<std::string>*>(lua_touserdata(L, lua_upvalueindex(1)))->push_back(ThreadLocale());
    if (lua_type(L, 1) == LUA_TSTRING && std::strcmp(lua_tostring(L, 1), "fail") == 0)
        return luaL_error(L, "failed");
    return 0;
}

class HostLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KX4_REQUIRE_TEST_LOCALE(comma_.WhyNot());
        before_ = ProcessLocale();
    }

    void TearDown() override
    {
        if (L != nullptr)
            CloseLuaState(L);
        orx::MutexDelete(lock_);
        if (!before_.empty())
            setlocale(LC_ALL, before_.c_str());
    }

    // A state set up as an instance's is.
    void create()
    {
        L = NewTaggedLuaState(&owner_, lock_);
        orx::ScopedMutexLock hold(lock_);
        orx::InitLuaState(L, nullptr, nullptr);
    }

    // tostring of the value of an expression, computed in the script, or "error: <message>".
    std::string eval(const std::string& expression)
    {
        const std::string code = "return tostring(" + expression + ")";
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            std::string message = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_pop(L, 1);
            return message;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // Every way a script turns numbers into text and back, each of which follows the locale in stock Lua.
    void expectPeriodNumbers()
    {
        const struct
        {
            const char* expression;
            const char* expected;
        } cases[] = {
            {"0.5", "0.5"},
            {"'' .. 0.5", "0.5"},
            {"'1.5' + 1", "2.5"},
            {"tonumber('0.5') == 0.5", "true"},
            {"tonumber('0,5')", "nil"},
            {"loadstring('return 0.25')() * 2", "0.5"},
            {"string.format('%.2f|%g|%e', 0.5, 1234.5, 0.5)", "0.50|1234.5|5.000000e-01"},
            {"(function() local f = io.tmpfile(); f:write(0.5, ' ', 2.25); f:seek('set');"
             " local text = f:read('*a'); f:seek('set'); local a, b = f:read('*n', '*n'); f:close();"
             " return text .. '|' .. a + b end)()",
             "0.5 2.25|2.75"},
            {"os.date('!%A %B', 0)", "Thursday January"},
            {"string.upper('\xc3\xa4" "b') .. utf8.lower('\xc3\x84" "B')", "\xc3\xa4" "B\xc3\x84" "b"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    }

    DecimalCommaLocale comma_;
    std::string before_;
    int owner_ = 0;
    orx::MutexHandle lock_ = orx::MutexNew();
    lua_State* L = nullptr;
};

TEST_F(HostLocaleTest, HostProcessLocaleIsKeptAndScriptsStillUsePeriods)
{
    ASSERT_NE(setlocale(LC_ALL, DecimalCommaLocale::kName), nullptr);
    create();
    EXPECT_EQ(ProcessLocale(), DecimalCommaLocale::kName) << "the set-up changed the host's locale";
    expectPeriodNumbers();
    EXPECT_EQ(ProcessLocale(), DecimalCommaLocale::kName) << "a script changed the host's locale";
}

TEST_F(HostLocaleTest, HostThreadLocaleIsKeptAndScriptsStillUsePeriods)
{
    const locale_t comma = newlocale(LC_ALL_MASK, DecimalCommaLocale::kName, locale_t(0));
    ASSERT_NE(comma, locale_t(0));
    const locale_t previous = uselocale(comma);
    create();
    expectPeriodNumbers();
    // A C function that fails unwinds through the call; the thread's own locale is back afterwards too.
    EXPECT_EQ(eval("pcall(string.rep)"), "false");
    EXPECT_EQ(uselocale(locale_t(0)), comma);
    uselocale(previous);
    freelocale(comma);
}

TEST_F(HostLocaleTest, SetLocaleAnswersForTheScriptsWithoutChangingTheProcess)
{
    ASSERT_NE(setlocale(LC_ALL, DecimalCommaLocale::kName), nullptr);
    create();
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"os.setlocale()", "C"},
        {"os.setlocale('C')", "C"},
        {"os.setlocale('POSIX', 'numeric')", "C"},
        {"os.setlocale('', 'all')", "C"},
        {"os.setlocale(nil, 'time')", "C"},
        {"os.setlocale('de_DE.UTF-8')", "nil"},
        {"os.setlocale('de_DE.UTF-8', 'numeric')", "nil"},
        {"select(2, pcall(os.setlocale, 'C', 'weekday')):match('invalid option') ~= nil", "true"},
        {"0.5", "0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    EXPECT_EQ(ProcessLocale(), DecimalCommaLocale::kName);
}

TEST_F(HostLocaleTest, StringsCompareByteByByteAtTheTopLevelAndInsidePcall)
{
    const ScopedThreadLocale host(DecimalCommaLocale::kName);
    ASSERT_TRUE(host.IsSet());
    create();
    // German collation would put every small letter next to its capital, and "ä" beside "a".
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"'a' < 'B'", "false"},
        {"'B' < 'a'", "true"},
        {"'\xc3\xa4' < 'b'", "false"},
        {"'a\\0B' < 'a\\0a'", "true"},
        {"'a\\0' > 'a'", "true"},
        {"(function() local t = {'b', '\xc3\xa4', 'a', 'B', 'A'} table.sort(t) return table.concat(t, ' ') end)()",
         "A B a b \xc3\xa4"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression << " at the top level";
        EXPECT_EQ(eval(std::string("select(2, pcall(function() return ") + c.expression + " end))"), c.expected)
            << c.expression << " inside pcall";
    }
}

TEST_F(HostLocaleTest, TheHostsFunctionsRunInItsLocaleWhereverAScriptCallsThem)
{
    const ScopedThreadLocale host(DecimalCommaLocale::kName);
    ASSERT_TRUE(host.IsSet());
    create();
    std::vector<std::string> seen;
    lua_pushlightuserdata(L, &seen);
    lua_pushcclosure(L, HostFunction, 1);
    lua_setglobal(L, "host");
    // Directly, and through Lua's own functions that call back (which themselves run in "C").
    const char* const calls[] = {
        "host()",
        "pcall(host)",
        "pcall(host, 'fail')",
        "xpcall(host, tostring)",
        "setmetatable({}, {__index = host}).key",
        "tostring(setmetatable({}, {__tostring = function() host() return '' end}))",
        "table.sort({2, 1}, function(a, b) host() return a < b end)",
        "string.gsub('x', 'x', host)",
        "coroutine.wrap(function() host() end)()",
        "loadstring('host()')()",
    };
    for (const char* call : calls)
    {
        // Lua's own functions still format in "C" after the host's has run.
        const std::string body =
            std::string("function() local _ = ") + call + "; return string.format('%.1f', 0.5) end";
        for (const std::string& chunk : {"(" + body + ")()", "select(2, pcall(" + body + "))"})
        {
            seen.clear();
            EXPECT_EQ(eval(chunk), "0.5") << chunk;
            EXPECT_EQ(seen, std::vector<std::string>{DecimalCommaLocale::kName}) << chunk;
            EXPECT_EQ(uselocale(locale_t(0)), host.Locale()) << chunk;
        }
    }
}

} // namespace
} // namespace lua_host_test
