/*
 * Offers the program's RecoveryServices to Lua scripts as one global table of functions.
 * OpenRecoveryLibrary binds the object's address to each function as its only upvalue, and
 * Services reads it back, so the object must stay alive and in place while the Lua state can call
 * them. A refusal by write or remove reaches the script as nil and a reason, whereas a C++
 * exception caught there or in takeLeftCopy becomes a Lua error that names the function.
 */
#include "standalone/recovery_library.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string_view>

namespace orx
{
namespace
{

constexpr const char* kTableName = "standaloneRecovery";

// Valid only inside a closure made by OpenRecoveryLibrary: upvalue 1 is the light userdata pushed
// there, and the cast does not check it.
RecoveryServices& Services(lua_State* L)
{
    return *static_cast<RecoveryServices*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int Failed(lua_State* L, const std::string& why)
{
    lua_pushnil(L);
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

void PushPath(lua_State* L, const std::string& path)
{
    lua_pushlstring(L, path.data(), path.size());
}

// Errors of the library's own (a full memory) become Lua errors, raised outside the handler; Lua's own errors
// pass through untouched.
int Write(lua_State* L)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    std::string problem;
    try
    {
        std::string why;
        // The length from Lua goes along with the pointer, so text with zero bytes inside is
        // written whole. The argument stays on the Lua stack, which keeps the pointer valid during
        // the call.
        if (const std::optional<std::string> path = Services(L).copies.write(std::string_view(text, length), why))
        {
            PushPath(L, *path);
            return 1;
        }
        return Failed(L, why);
    }
    catch (const std::exception& error)
    {
        problem = error.what();
    }
    return luaL_error(L, "standaloneRecovery.write: %s", problem.c_str());
}

int TakeLeftCopy(lua_State* L)
{
    std::string problem;
    try
    {
        if (const std::optional<RecoveryCopies::LeftCopy> left = Services(L).copies.takeLeftCopy())
        {
            PushPath(L, left->path);
            lua_pushnumber(L, static_cast<lua_Number>(left->written));
            return 2;
        }
        // Finding no copy is not a failure, so nil comes back alone, without a reason.
        lua_pushnil(L);
        return 1;
    }
    catch (const std::exception& error)
    {
        problem = error.what();
    }
    return luaL_error(L, "standaloneRecovery.takeLeftCopy: %s", problem.c_str());
}

int Remove(lua_State* L)
{
    std::size_t length = 0;
    const char* given = luaL_checklstring(L, 1, &length);
    std::string problem;
    try
    {
        std::string why;
        if (Services(L).copies.remove(std::string(given, length), why))
        {
            lua_pushboolean(L, 1);
            return 1;
        }
        return Failed(L, why);
    }
    catch (const std::exception& error)
    {
        problem = error.what();
    }
    return luaL_error(L, "standaloneRecovery.remove: %s", problem.c_str());
}

int Ask(lua_State* L)
{
    const char* title = luaL_checkstring(L, 1);
    const char* message = luaL_checkstring(L, 2);
    RecoveryServices& services = Services(L);
    // Calling an empty std::function throws, so this is tested first.
    if (!services.ask)
        return luaL_error(L, "standaloneRecovery.ask: there is nowhere to ask");
    switch (services.ask(title, message))
    {
    case RecoveryServices::restore:
        lua_pushstring(L, "restore");
        break;
    case RecoveryServices::discard:
        lua_pushstring(L, "discard");
        break;
    // Any answer other than the two choices reads as no answer.
    default:
        lua_pushnil(L);
    }
    return 1;
}

int Now(lua_State* L)
{
    // The clock's starting point is unspecified, so only the difference between two readings has a
    // meaning.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    lua_pushnumber(L, std::chrono::duration<double>(since).count());
    return 1;
}

} // namespace

void OpenRecoveryLibrary(lua_State* L, RecoveryServices& services)
{
    static constexpr luaL_Reg kFunctions[] = {
        {"write", Write}, {"takeLeftCopy", TakeLeftCopy}, {"remove", Remove}, {"ask", Ask}, {"now", Now},
    };
    lua_newtable(L);
    // Each round leaves the stack as it was: the closure takes the pointer as its upvalue, and
    // setting the field pops the closure. At that moment the table lies just below it, at -2.
    for (const luaL_Reg& function : kFunctions)
    {
        lua_pushlightuserdata(L, &services);
        lua_pushcclosure(L, function.func, 1);
        lua_setfield(L, -2, function.name);
    }
    lua_setglobal(L, kTableName);
}

} // namespace orx
