/*
 * Creates and closes Lua states and keeps two pointers in each state's registry: the owner under
 * the address of a static, the lock under a string key. Creation writes the owner before anything
 * else, and the getters check the stored type, so an absent entry reads as null.
 */
#include "lua_host/state/lua_state.h"

#include "platform/os/os_log.h"

namespace
{

// Registry key of the owner: the address is unique in the process.
const char kOwnerKey = 0;
constexpr const char* kLockKey = "GlobalLuaLock";

} // namespace

lua_State* NewTaggedLuaState(void* owner, orx::MutexHandle lock)
{
    lua_State* L = luaL_newstate();
    if (L == nullptr)
        return nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnerKey));
    lua_pushlightuserdata(L, owner);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // Scripts see the state's address as a light userdata, which Lua neither owns nor collects.
    lua_pushlightuserdata(L, L);
    lua_setfield(L, LUA_GLOBALSINDEX, "luaStatePointer");

    if (lock != nullptr)
        LuaSetLock(L, lock);
    return L;
}

void* GetLuaStateOwner(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* owner = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return owner;
}

void CloseLuaState(lua_State* L)
{
    if (L != nullptr)
        lua_close(L);
}

void LuaSetLock(lua_State* L, orx::MutexHandle lock)
{
    // The first non-null handle wins; replacing it could leave two threads guarding the same state
    // with different mutexes.
    if (const orx::MutexHandle stored = orx::LuaGetLock(L); stored != nullptr)
    {
        kx4::os::LogText("%s", stored == lock ? "LuaSetLock error: called twice with the same mutex handle\n"
                                                    : "LuaSetLock error: called twice with different mutex handles\n");
        return;
    }
    lua_pushlightuserdata(L, lock);
    lua_setfield(L, LUA_REGISTRYINDEX, kLockKey);
}

namespace orx
{

MutexHandle LuaGetLock(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kLockKey);
    const auto lock = lua_isuserdata(L, -1) ? static_cast<MutexHandle>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return lock;
}

} // namespace orx
