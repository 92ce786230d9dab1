/*
 * Checks what a tagged Lua state carries from its creation, namely its owner, its own address and
 * its lock, and what closing it does. OwnedState closes its state at the end of the scope; tests
 * that also need Mutexes declare them first, so the handles outlive the state that holds them.
 */
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/lua_state.h"

namespace
{

class OwnedState
{
public:
    // Must not be copied, as both objects would close the same state.
    OwnedState(void* owner, orx::MutexHandle lock) : L(NewTaggedLuaState(owner, lock)) {}
    ~OwnedState() { CloseLuaState(L); }
    lua_State* L;
};

struct Mutexes
{
    Mutexes() : first(orx::MutexNew()), second(orx::MutexNew()) {}
    ~Mutexes()
    {
        orx::MutexDelete(first);
        orx::MutexDelete(second);
    }
    orx::MutexHandle first;
    orx::MutexHandle second;
};

TEST(LuaStateTest, StatesCarryTheirOwnerAndTheirOwnAddress)
{
    int owner = 0;
    OwnedState state(&owner, nullptr);
    EXPECT_EQ(GetLuaStateOwner(state.L), &owner);
    lua_getglobal(state.L, "luaStatePointer");
    EXPECT_EQ(lua_touserdata(state.L, -1), state.L);
    lua_pop(state.L, 1);

    OwnedState unowned(nullptr, nullptr);
    EXPECT_EQ(GetLuaStateOwner(unowned.L), nullptr);
}

TEST(LuaStateTest, TheLockIsThereFromTheStart)
{
    Mutexes mutexes;
    OwnedState state(nullptr, mutexes.first);
    EXPECT_EQ(orx::LuaGetLock(state.L), mutexes.first);

    // A second store is refused and keeps the first handle.
    testing::internal::CaptureStderr();
    // Both calls are refused, and the message tells whether the handle equals the stored one.
    LuaSetLock(state.L, mutexes.first);
    LuaSetLock(state.L, mutexes.second);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "LuaSetLock error: called twice with the same mutex handle\n"
                                                      "LuaSetLock error: called twice with different mutex handles\n");
    EXPECT_EQ(orx::LuaGetLock(state.L), mutexes.first);
}

TEST(LuaStateTest, ANullLockStoresNothingThatBlocksTheRealOne)
{
    Mutexes mutexes;
    OwnedState state(nullptr, nullptr);
    EXPECT_EQ(orx::LuaGetLock(state.L), nullptr);
    // Storing null leaves no entry, so the real handle below counts as the first store and draws
    // no message.
    LuaSetLock(state.L, nullptr);
    testing::internal::CaptureStderr();
    LuaSetLock(state.L, mutexes.second);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(orx::LuaGetLock(state.L), mutexes.second);
}

TEST(LuaStateTest, ALockEntryThatIsNotAUserdataReadsAsNone)
{
    OwnedState state(nullptr, nullptr);
    lua_pushliteral(state.L, "not a lock");
    // Overwrites the registry field the lock is read from with a string.
    lua_setfield(state.L, LUA_REGISTRYINDEX, "GlobalLuaLock");
    EXPECT_EQ(orx::LuaGetLock(state.L), nullptr);
}

TEST(LuaStateTest, ClosingCollectsEveryObject)
{
    // Static, because a __gc function without captures cannot reach an ordinary local; the reset
    // lets the test repeat within one process.
    static int collected = 0;
    collected = 0;
    lua_State* L = NewTaggedLuaState(nullptr, nullptr);
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, [](lua_State*) {
        ++collected;
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // The global keeps the userdata reachable, so an ordinary collection cannot free it and the
    // count must come from closing the state.
    lua_setglobal(L, "kept");
    CloseLuaState(L);
    EXPECT_EQ(collected, 1);
}

} // namespace
