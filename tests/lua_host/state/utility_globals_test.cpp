/*
 * Evaluates Lua expressions in a newly opened host state and compares the results as text, or what
 * was printed, with what is expected. Expressions go through the fixture's eval, which wraps them
 * in tostring and reads the value back from a global; statements go through run, which hands back
 * an error message and no value. Since tostring looks at its first argument alone, a call with
 * several results shows just the first, so select picks out the later ones.
 */
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lua_host/state/lua_libraries.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

using UtilityGlobalsTest = HostStateTest;

TEST_F(UtilityGlobalsTest, FixedAnswers)
{
    EXPECT_EQ(eval("c_traceback()"), "traceback not supported on Windows");
    EXPECT_EQ(eval("isDebugBuild()"), "false");
    EXPECT_EQ(eval("getBitness()"), "64");
    EXPECT_EQ(eval("getProcessorFamily()"), "Intel");
}

TEST_F(UtilityGlobalsTest, TimeAndSleep)
{
    // msleep counts milliseconds and timestamp seconds: 20 ms is 0.02, so asking for 0.019 leaves
    // 1 ms of slack.
    EXPECT_EQ(eval("(function() local t = timestamp(); msleep(20); return timestamp() - t >= 0.019 end)()"), "true");
    // pcall calls msleep straight from C, so Lua has no call-site name to report and the message
    // says '?'.
    EXPECT_EQ(eval("select(2, pcall(msleep, 'soon'))"), "bad argument #1 to '?' (number expected, got string)");
    EXPECT_EQ(eval("pcall(msleep, -5)"), "true");
}

TEST_F(UtilityGlobalsTest, PointersSurviveTheirTextForm)
{
    EXPECT_EQ(eval("stringToPtr(ptrToString(luaStatePointer)) == luaStatePointer"), "true");
    EXPECT_EQ(eval("stringToPtr('no pointer') == stringToPtr(ptrToString(stringToPtr('')))"), "true");
    EXPECT_EQ(eval("pcall(ptrToString, 'text')"), "false");
}

TEST_F(UtilityGlobalsTest, PcallLockedChecksItsArgumentsThenCallsProtected)
{
    // The status and three results make 4; a list cut short at the nil would give a smaller count.
    EXPECT_EQ(eval("select('#', pcallLocked(luaStatePointer, function(...) return ... end, 1, nil, 3))"), "4");
    EXPECT_EQ(eval("select(3, pcallLocked(luaStatePointer, function(a, b) return a, b end, 1, 2))"), "2");
    EXPECT_EQ(eval("select(2, pcallLocked(luaStatePointer, error, 'inner', 0))"), "inner");
    // A bad state argument raises out of pcallLocked and is not returned as its false status, so
    // the outer pcall has to catch it; otherwise select(2, ...) would show "false".
    EXPECT_EQ(eval("select(2, pcall(pcallLocked, nil, print))"), "bad argument #1 to '?' (userdata expected, got nil)");
}

TEST_F(UtilityGlobalsTest, PrintAndDebugPrintWriteAndFlush)
{
    testing::internal::CaptureStdout();
    // debugPrint puts a tab after every value, print puts tabs between them: hence "a\t1\t\n"
    // against "x\tnil\t2\n".
    run("debugPrint('a', 1) debugPrint() print('x', nil, 2)");
    // The message of the failing __tostring lands on stdout without a newline, so the expected
    // text ends right after it.
    run("debugPrint(setmetatable({}, { __tostring = function() error('bad tostring', 0) end }))");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\t1\t\n\nx\tnil\t2\nbad tostring");
    EXPECT_EQ(eval("select(2, pcall(print, setmetatable({}, { __tostring = function() return {} end })))"),
              "'tostring' must return a string to 'print'");
}

TEST_F(UtilityGlobalsTest, LibrariesAreReachableUnderTheirLiborxNames)
{
    EXPECT_EQ(eval("package.loaded['liborx.utf8'] == utf8 and liborx.utf8 == utf8 and package.loaded.utf8 == utf8"),
              "true");
    EXPECT_EQ(eval("package.loaded['liborx.uuid'] == uuid and liborx.uuid == uuid and package.loaded.orx == orx"),
              "true");
    for (const char* name : {"crypto", "zlib"})
        EXPECT_EQ(eval(std::string("type(") + name + ") == 'table' and package.loaded['" + name + "'] == " + name +
                       " and require('liborx." + name + "') == " + name + " and liborx." + name + " == " + name),
                  "true")
            << name;
    EXPECT_EQ(eval("require('liborx.socket.core') == socket and require('liborx.mime.core') == mime"), "true");
    // With both plain names absent the chain yields its last operand, "function"; a registered one
    // would turn the result into "false".
    EXPECT_EQ(eval("package.loaded.socket == nil and package.loaded.mime == nil and type(socket.gettime)"), "function");
}

TEST_F(UtilityGlobalsTest, StockBuiltInsAreReplaced)
{
    EXPECT_EQ(eval("io.open == utf8.open and io.popen == utf8.popen and os.getenv == utf8.getenv and "
                   "os.execute == utf8.execute and os.remove == utf8.remove and os.rename == utf8.rename and "
                   "loadfile == utf8.loadfile and string.upper == utf8.upper and string.lower == utf8.lower"),
              "true");
    // The method form finds upper through the string metatable, so it reaches the replaced
    // function too.
    EXPECT_EQ(eval("('abc\\0def'):upper()"), "ABC");
    EXPECT_EQ(eval("package.path"), orx::kDefaultPackagePath);
}

} // namespace
} // namespace lua_host_test
