/*
 * Keeps Lua values for native code by parking them in registry slots and remembering the slot
 * number, a state pointer and a shared token that tells whether the state is still open. Copies
 * take a slot of their own, moves hand the slot over, and release() gives it back. Operations go
 * through state() or requireState(), which check the token before the pointer is used.
 * errorHandler and detail::protectedCall serve LuaRef::call: the first adds a traceback to the
 * message, the second turns a failed lua_pcall into a C++ exception.
 */
#include "platform/luaintf/LuaRef.h"

#include "platform/luaintf/LuaStateData.h"

namespace LuaIntf
{

LuaRef::LuaRef(lua_State* L, int index)
{
    const detail::StateData& data = detail::StateData::of(L);
    lua_pushvalue(L, index);
    // A nil value takes no slot: luaL_ref pops it and returns LUA_REFNIL, which lua_rawgeti later
    // reads back as nil.
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    L_ = data.mainThread() != nullptr ? data.mainThread() : L;
    alive_ = data.aliveToken();
}

LuaRef LuaRef::popFrom(lua_State* L)
{
    LuaRef ref(L, -1);
    lua_pop(L, 1);
    return ref;
}

LuaRef LuaRef::globals(lua_State* L)
{
    return LuaRef(L, LUA_GLOBALSINDEX);
}

LuaRef LuaRef::global(lua_State* L, std::string_view dottedPath)
{
    detail::StackRestore restore(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (std::size_t start = 0;;)
    {
        const std::size_t dot = dottedPath.find('.', start);
        // In "callbacks.idle" the dot is at 9, so the steps are "callbacks" and then, from 10,
        // "idle".
        const std::string_view step = dottedPath.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!lua_istable(L, -1))
        {
            lua_pushnil(L);
            break;
        }
        lua_pushlstring(L, step.data(), step.size());
        lua_rawget(L, -2);
        // Dropping the parent leaves the current value on top, where the next step expects its
        // table.
        lua_remove(L, -2);
        if (dot == std::string_view::npos)
        {
            break;
        }
        start = dot + 1;
    }
    return LuaRef(L, -1);
}

LuaRef LuaRef::newTable(lua_State* L)
{
    lua_newtable(L);
    return popFrom(L);
}

LuaRef::LuaRef(const LuaRef& other)
{
    if (lua_State* L = other.state())
    {
        other.push(L);
        ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
        L_ = L;
        alive_ = other.alive_;
    }
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : L_(std::exchange(other.L_, nullptr)), ref_(std::exchange(other.ref_, LUA_REFNIL)), alive_(std::move(other.alive_))
{}

LuaRef& LuaRef::operator=(const LuaRef& other)
{
    if (this != &other)
    {
        // The copy is made first, so an exception while copying leaves this reference as it was.
        LuaRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept
{
    if (this != &other)
    {
        release();
        L_ = std::exchange(other.L_, nullptr);
        ref_ = std::exchange(other.ref_, LUA_REFNIL);
        alive_ = std::move(other.alive_);
    }
    return *this;
}

LuaRef::~LuaRef()
{
    release();
}

void LuaRef::release() noexcept
{
    // After the state has closed, its registry is gone with it, so only the members are reset.
    if (state() != nullptr)
    {
        luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
    }
    L_ = nullptr;
    ref_ = LUA_REFNIL;
    alive_.reset();
}

lua_State* LuaRef::state() const noexcept
{
    return (alive_ && *alive_) ? L_ : nullptr;
}

lua_State* LuaRef::requireState() const
{
    if (L_ == nullptr)
    {
        throw LuaException("empty Lua reference");
    }
    if (state() == nullptr)
    {
        throw LuaException("the Lua state of this reference is closed");
    }
    return L_;
}

void LuaRef::requireTable(lua_State* L) const
{
    if (!lua_istable(L, -1))
    {
        throw LuaException(std::string("attempt to index a ") + luaL_typename(L, -1) + " value");
    }
}

int LuaRef::type() const
{
    lua_State* L = state();
    if (L == nullptr)
    {
        return LUA_TNIL;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    const int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

const char* LuaRef::typeName() const
{
    return lua_typename(nullptr, type());
}

void LuaRef::push(lua_State* L) const
{
    if (L_ == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    // Called only for its exception; the value goes onto the caller's L, which may be a coroutine.
    requireState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

std::size_t LuaRef::length() const
{
    lua_State* L = requireState();
    push(L);
    const std::size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

int errorHandler(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
    {
        return 1;
    }
    lua_pushliteral(L, "debug");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return 1;
    }
    lua_pushliteral(L, "traceback");
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    // Level 1 would be this handler, so the trace starts at level 2, the function that was running
    // when the error arose.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

namespace detail
{
void protectedCall(lua_State* L, int nargs, int nresults, int handler)
{
    if (lua_pcall(L, nargs, nresults, handler) != 0)
    {
        throw LuaException::popFrom(L);
    }
}
} // namespace detail

} // namespace LuaIntf
