/*
 * Checks C++ handles to Lua values: how long they keep a value alive, how they find globals by
 * dotted path, and how they read, write and call. A handle counts as a strong reference, so the
 * lifetime tests watch a function through a weak table or run a collection before the call.
 * Misuse, such as calling nil, must surface as a C++ exception.
 */
#include <string>
#include <tuple>

#include "platform/luaintf/LuaTestSupport.h"

namespace luaintf_test
{
namespace
{

using LuaIntf::LuaBinding;
using LuaIntf::LuaRef;
using RefTest = LuaTest;

// Whether the function stored in the weak table `weak` is still alive after a full collection.
bool weaklyHeldAlive(lua_State* L)
{
    // Collect first: a weak slot is cleared only by a collection, and the handle made on the next
    // line would itself keep the function alive.
    lua_gc(L, LUA_GCCOLLECT, 0);
    return LuaRef::global(L, "weak").get<LuaRef>(1).isFunction();
}

TEST_F(RefTest, AReferenceKeepsItsValueUntilTheLastCopyGoes)
{
    // Mode 'v' makes the values weak, so once the script ends only C++ handles keep the function.
    ASSERT_EQ(run("weak = setmetatable({}, { __mode = 'v' }); weak[1] = function(a, b) return a + b, a * b end"), "");
    {
        LuaRef f = LuaRef::global(L, "weak").get(1);
        ASSERT_TRUE(weaklyHeldAlive(L));
        LuaRef copy = f;
        LuaRef moved = std::move(f);
        EXPECT_FALSE(f.isValid());
        EXPECT_EQ((copy.call<std::tuple<int, int>>(3, 4)), std::make_tuple(7, 12));
        // Drops one of the two remaining handles; `copy` alone must still hold the function.
        moved = LuaRef();
        EXPECT_TRUE(weaklyHeldAlive(L));
        EXPECT_EQ(copy.call<int>(1, 1), 2);
    }
    EXPECT_FALSE(weaklyHeldAlive(L));
    // The handles must not leave their values on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(RefTest, DottedPathsFindGlobalFunctions)
{
    ASSERT_EQ(run("callbacks = { panel = function(n) return n * 2 end }"), "");
    EXPECT_EQ(LuaRef::global(L, "callbacks.panel").call<int>(21), 42);
    EXPECT_TRUE(LuaRef::global(L, "callbacks.missing").isNil());
    // Going on through a function, or through a missing table as below, gives nil and raises no
    // error.
    EXPECT_TRUE(LuaRef::global(L, "callbacks.panel.deeper").isNil());
    EXPECT_TRUE(LuaRef::global(L, "nothing.at.all").isNil());
    try
    {
        LuaRef::global(L, "callbacks.missing").call();
        FAIL() << "no exception";
    }
    catch (const LuaIntf::LuaException& e)
    {
        EXPECT_NE(std::string(e.what()).find("attempt to call a nil value"), std::string::npos) << e.what();
    }
}

TEST_F(RefTest, TablesReadAndWriteRawFields)
{
    LuaRef table = LuaRef::newTable(L);
    table.set("name", "lfo");
    table.set(1, 2.5);
    LuaRef::globals(L).set("t", table);
    EXPECT_EQ(eval<std::string>("t.name .. t[1]"), "lfo2.5");
    EXPECT_EQ(table.get<std::string>("name"), "lfo");
    // Only key 1 counts towards the length; the string key `name` does not.
    EXPECT_EQ(table.length(), 1u);
    EXPECT_THROW(LuaRef::fromValue(L, 5).get("x"), LuaIntf::LuaException);
    EXPECT_THROW(LuaRef::fromValue(L, "text").toValue<double>(), LuaIntf::LuaTypeError);
}

TEST_F(RefTest, ReferencesMadeInACoroutineOutliveIt)
{
    LuaRef remembered;
    LuaBinding(L).addFunction("remember", [&](LuaIntf::FunctionRef f) { remembered = std::move(f); });
    // The function is made on the coroutine's own Lua thread, which has finished and may be
    // collected before the call below. The handle must therefore not depend on that thread.
    ASSERT_EQ(run("coroutine.wrap(function() remember(function() return 5 end) end)()"), "");
    collect();
    EXPECT_EQ(remembered.call<int>(), 5);
}

TEST_F(RefTest, AReferenceMayOutliveItsState)
{
    ASSERT_EQ(run("function f() return 1 end"), "");
    LuaRef f = LuaRef::global(L, "f");
    // `f` outlives the state. It must then read as invalid and nil, throw when called, and be
    // destroyed without reaching into the closed state.
    close();
    EXPECT_FALSE(f.isValid());
    EXPECT_TRUE(f.isNil());
    EXPECT_THROW(f.call(), LuaIntf::LuaException);
}

} // namespace
} // namespace luaintf_test
