// A state in a host whose locale has a decimal comma: the scripts still read and write numbers with a period, and
// neither the set-up nor a script changes the locale of the host's process or thread.

#include <locale.h>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/init_lua_state.h"
#include "lua_host/state/lua_state.h"
#include "support/decimal_comma_locale.h"

namespace lua_host_test
{
namespace
{

std::string ProcessLocale()
{
    const char* name = setlocale(LC_ALL, nullptr);
    return name != nullptr ? name : "(none)";
}

class HostLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!comma_.WhyNot().empty())
            GTEST_SKIP() << comma_.WhyNot();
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

    kx4::testing::DecimalCommaLocale comma_;
    std::string before_;
    int owner_ = 0;
    orx::MutexHandle lock_ = orx::MutexNew();
    lua_State* L = nullptr;
};

TEST_F(HostLocaleTest, HostProcessLocaleIsKeptAndScriptsStillUsePeriods)
{
    ASSERT_NE(setlocale(LC_ALL, kx4::testing::DecimalCommaLocale::kName), nullptr);
    create();
    EXPECT_EQ(ProcessLocale(), kx4::testing::DecimalCommaLocale::kName) << "the set-up changed the host's locale";
    expectPeriodNumbers();
    EXPECT_EQ(ProcessLocale(), kx4::testing::DecimalCommaLocale::kName) << "a script changed the host's locale";
}

TEST_F(HostLocaleTest, HostThreadLocaleIsKeptAndScriptsStillUsePeriods)
{
    const locale_t comma = newlocale(LC_ALL_MASK, kx4::testing::DecimalCommaLocale::kName, locale_t(0));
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
    ASSERT_NE(setlocale(LC_ALL, kx4::testing::DecimalCommaLocale::kName), nullptr);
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
    EXPECT_EQ(ProcessLocale(), kx4::testing::DecimalCommaLocale::kName);
}

} // namespace
} // namespace lua_host_test
