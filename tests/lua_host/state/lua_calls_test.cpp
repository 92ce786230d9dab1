/*
 * Pins down how the host's call helpers treat results, errors and the Lua stack. The tests run
 * short chunks on the fixture's state, and many compare the stack top before and after, since a
 * stray slot would shift the indexes of the calling code. The simple helpers answer with a bool,
 * while CallLuaCollectResults and RunLuaChunkLocked hand back native values that do not depend on
 * the stack.
 */
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

using LuaCallsTest = HostStateTest;

TEST_F(LuaCallsTest, RunLuaStringKeepsTheAskedNumberOfSlots)
{
    const int top = lua_gettop(L);
    EXPECT_TRUE(orx::RunLuaString(L, "return 1, 2, 3", 2));
    EXPECT_EQ(lua_gettop(L), top + 2);
    // The chunk returns three values for two slots, so Lua drops the 3 and the top slot holds 2.
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_settop(L, top);

    // An error at run time and one at compile time both give false, and neither may leave its
    // message on the stack.
    EXPECT_FALSE(orx::RunLuaString(L, "error('x')"));
    EXPECT_FALSE(orx::RunLuaString(L, "this is not Lua"));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaCallsTest, IsLuaFunctionLeavesExactlyOneValue)
{
    run("callbacks = { idle = function() ran = true end, notAFunction = 5 } number = 7 "
        "strict = setmetatable({}, { __index = function() error('no such field') end })");
    const int top = lua_gettop(L);
    struct Case
    {
        const char* name;
        const char* table;
        bool function;
        int type;
    };
    // The type is that of the one value left behind, which is there even when the answer is false:
    // callbacks.notAFunction leaves its 5. A null table means the name is looked up among the
    // globals.
    for (const Case& c :
         {Case{"idle", "callbacks", true, LUA_TFUNCTION}, Case{"notAFunction", "callbacks", false, LUA_TNUMBER},
          Case{"missing", "callbacks", false, LUA_TNIL},
          Case{"idle", "number", false, LUA_TNUMBER},                                        // the table global itself
          Case{"idle", "noTable", false, LUA_TNIL}, Case{"idle", "strict", false, LUA_TNIL}, // a raising look-up
          Case{"print", nullptr, true, LUA_TFUNCTION}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orx::IsLuaFunction(L, c.name, c.table), c.function);
        // One slot is added whatever the outcome, so a caller has to pop exactly one value.
        EXPECT_EQ(lua_gettop(L), top + 1);
        EXPECT_EQ(lua_type(L, -1), c.type);
        lua_settop(L, top);
    }
}

TEST_F(LuaCallsTest, CallLuaFunctionCallsOptionalEntryPoints)
{
    run("callbacks = { idle = function() calls = (calls or 0) + 1 end, fail = function() error('x') end, n = 1 }");
    const int top = lua_gettop(L);
    EXPECT_TRUE(orx::CallLuaFunction(L, "idle", "callbacks"));
    // False covers a function that raised, an entry that is not a function, a missing entry and a
    // missing table; the result does not tell them apart.
    EXPECT_FALSE(orx::CallLuaFunction(L, "fail", "callbacks"));
    EXPECT_FALSE(orx::CallLuaFunction(L, "n", "callbacks"));
    EXPECT_FALSE(orx::CallLuaFunction(L, "missing", "callbacks"));
    EXPECT_FALSE(orx::CallLuaFunction(L, "idle", "noCallbacks"));
    EXPECT_EQ(lua_gettop(L), top);
    // A count of 1 shows that asking for idle in noCallbacks did not end up at the one in
    // callbacks.
    EXPECT_EQ(eval("calls"), "1");
}

TEST_F(LuaCallsTest, ProtectedCallsReportFailureByTheirResult)
{
    const int top = lua_gettop(L);
    run("function twice(x) return x * 2 end");
    // The function goes on the stack before its argument; the call consumes both and leaves the
    // one result asked for, 21 * 2 = 42.
    lua_getglobal(L, "twice");
    lua_pushinteger(L, 21);
    ASSERT_TRUE(orx::LuaProtectedCall(L, 1, 1));
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_settop(L, top);

    lua_getglobal(L, "error");
    lua_pushliteral(L, "boom");
    EXPECT_FALSE(orx::LuaProtectedCall(L, 1, 0));
    // The failed call removed the function and its argument and left no error message in their
    // place.
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaCallsTest, ChunksSeeTheirArgumentsInArg)
{
    // The loaded chunk stays on the stack and its arguments are pushed above it, so the count
    // given to CallLuaCollectResults must match the pushes.
    ASSERT_TRUE(orx::LoadLuaChunkWithArgs(L, "return #arg, arg[2]"));
    lua_pushliteral(L, "a");
    lua_pushliteral(L, "b");
    const orx::LuaCallResult result = orx::CallLuaCollectResults(L, 2);
    ASSERT_EQ(result.values.size(), 2u);
    EXPECT_EQ(result.values[0].number, 2);
    EXPECT_EQ(result.values[1].text, "b");

    const int top = lua_gettop(L);
    // A chunk that does not compile leaves nothing to call, so arguments may be pushed only after
    // a true result.
    EXPECT_FALSE(orx::LoadLuaChunkWithArgs(L, "return +"));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaCallsTest, ResultsComeBackAsNativeValues)
{
    orx::MutexHandle lock = orx::MutexNew();
    const int top = lua_gettop(L);
    const orx::LuaCallResult result = orx::RunLuaChunkLocked(L, lock, "return nil, true, 2.5, 'text\\0z', {}, false");
    orx::MutexDelete(lock);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_FALSE(result.failed);
    ASSERT_EQ(result.values.size(), 6u);
    EXPECT_EQ(result.values[0].kind, orx::LuaValue::kNil);
    EXPECT_EQ(result.values[1].kind, orx::LuaValue::kBoolean);
    EXPECT_TRUE(result.values[1].flag);
    EXPECT_EQ(result.values[2].kind, orx::LuaValue::kNumber);
    EXPECT_EQ(result.values[2].number, 2.5);
    EXPECT_EQ(result.values[3].kind, orx::LuaValue::kString);
    // The explicit length is needed because the literal would otherwise end at its zero byte;
    // "text", the zero and "z" make 6 bytes.
    EXPECT_EQ(result.values[3].text, std::string("text\0z", 6));
    EXPECT_EQ(result.values[4].kind, orx::LuaValue::kOther);
    EXPECT_EQ(result.values[5].kind, orx::LuaValue::kBoolean);
    EXPECT_FALSE(result.values[5].flag);

    // Returning nothing and returning nil differ: the first gives an empty list, the second a list
    // with one kNil.
    const orx::LuaCallResult nothing = orx::RunLuaChunkLocked(L, nullptr, "local x = 1");
    EXPECT_FALSE(nothing.failed);
    EXPECT_TRUE(nothing.values.empty());
    const orx::LuaCallResult one = orx::RunLuaChunkLocked(L, nullptr, "return nil");
    ASSERT_EQ(one.values.size(), 1u);
    EXPECT_EQ(one.values[0].kind, orx::LuaValue::kNil);
}

TEST_F(LuaCallsTest, FailedCallsPrintTheirErrorAndAreMarked)
{
    const int top = lua_gettop(L);
    testing::internal::CaptureStdout();
    // Level 0 stops Lua from putting the chunk name and line before the message, so the printed
    // text can be compared exactly.
    const orx::LuaCallResult failed = orx::RunLuaChunkLocked(L, nullptr, "error('broken', 0)");
    const orx::LuaCallResult uncompiled = orx::RunLuaChunkLocked(L, nullptr, "return +");
    // Only the run-time error is printed; the chunk that does not compile is marked as failed but
    // adds no output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: broken\n");
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.values.empty());
    EXPECT_TRUE(uncompiled.failed);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaCallsTest, TheLockIsHeldWhileTheChunkRuns)
{
    orx::MutexHandle lock = orx::MutexNew();
    lua_pushlightuserdata(L, lock);
    lua_setglobal(L, "lock");
    bool heldElsewhere = false;
    lua_pushlightuserdata(L, &heldElsewhere);
    // The lambda captures nothing, as a lua_CFunction requires, so the flag travels as an upvalue
    // and the mutex as the script's argument.
    lua_pushcclosure(
        L,
        [](lua_State* state) {
            auto* flag = static_cast<bool*>(lua_touserdata(state, lua_upvalueindex(1)));
            auto* mutex = static_cast<orx::MutexHandle>(lua_touserdata(state, 1));
            // The attempt is made on another thread because a mutex that its owner may lock again
            // would look free from this one. The immediate join keeps the chunk, and with it the
            // lock, in place until the answer is written.
            std::thread([flag, mutex] {
                *flag = !orx::MutexTryLock(mutex);
                // Only a successful attempt is undone; otherwise the lock belongs to the thread
                // running the chunk.
                if (!*flag)
                    orx::MutexUnlock(mutex);
            }).join();
            return 0;
        },
        1);
    lua_setglobal(L, "probe");
    orx::RunLuaChunkLocked(L, lock, "probe(lock)");
    orx::MutexDelete(lock);
    EXPECT_TRUE(heldElsewhere);
}

} // namespace
} // namespace lua_host_test
