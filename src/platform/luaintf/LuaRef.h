#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaStackFwd.h"

namespace LuaIntf
{

// A Lua value held by native code across calls, through a reference in the state's registry.
//
// The reference is released when the last copy is destroyed. A LuaRef may outlive its state: it then reads as
// empty, and calling or pushing it throws LuaException, while destroying it is harmless. References are kept on
// the state's main thread, so one made inside a coroutine stays usable after the coroutine is gone.
//
// Table access through get/set is raw (no metamethods), so it never raises a Lua error. call() runs the value
// in protected mode with errorHandler and turns a Lua error into a LuaException carrying its text.
class LuaRef
{
public:
    // An empty reference: no state, reads as nil.
    LuaRef() noexcept = default;
    // The value at `index` of L's stack (nil, also for an index past the top).
    LuaRef(lua_State* L, int index);

    // The value on top of the stack, which is popped.
    static LuaRef popFrom(lua_State* L);
    static LuaRef globals(lua_State* L);
    // A global or a field of one along a dotted path ("callbacks.idle"); nil when any step is missing.
    static LuaRef global(lua_State* L, std::string_view dottedPath);
    static LuaRef newTable(lua_State* L);
    // A Lua value converted from a native one (see LuaIntf::push).
    template <class V>
    static LuaRef fromValue(lua_State* L, V&& value);

    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(const LuaRef& other);
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef();

    // The state (main thread) of the value; null when empty or when the state has been closed.
    lua_State* state() const noexcept;
    // Whether it refers to a value of an open state.
    bool isValid() const noexcept { return state() != nullptr; }

    // LUA_TNIL for an empty reference.
    int type() const;
    const char* typeName() const;
    bool isNil() const { return type() == LUA_TNIL; }
    bool isFunction() const { return type() == LUA_TFUNCTION; }
    bool isTable() const { return type() == LUA_TTABLE; }

    // Pushes the value onto L, which must be a thread of the same state. Throws when the state is closed.
    void push(lua_State* L) const;

    // The value as a native type; throws LuaTypeError when it does not convert.
    template <class T>
    T toValue() const;

    // t[key], raw; the reference must be a table (else LuaException).
    template <class V = LuaRef, class K>
    V get(const K& key) const;
    // t[key] = value, raw; the reference must be a table (else LuaException).
    template <class K, class V>
    void set(const K& key, V&& value) const;
    // The raw length (#t for tables, byte length for strings).
    std::size_t length() const;

    // Calls the value in protected mode with errorHandler. R is void, one type, or std::tuple of several.
    // Arguments follow LuaIntf::push; results convert like toValue. A Lua error throws LuaException.
    template <class R = void, class... A>
    R call(A&&... args) const;

private:
    // The state for an operation; throws LuaException when empty or closed.
    lua_State* requireState() const;
    void requireTable(lua_State* L) const;
    void release() noexcept;

    lua_State* L_ = nullptr;
    int ref_ = LUA_REFNIL;
    std::shared_ptr<const bool> alive_;
};

// A reference that only takes a function from Lua (as an argument: "function expected, got <type>").
class FunctionRef : public LuaRef
{
public:
    FunctionRef() noexcept = default;
    explicit FunctionRef(LuaRef ref) : LuaRef(std::move(ref)) {}
};

// A reference that only takes a table from Lua (as an argument: "table expected, got <type>").
class TableRef : public LuaRef
{
public:
    TableRef() noexcept = default;
    explicit TableRef(LuaRef ref) : LuaRef(std::move(ref)) {}
};

// The kit's message handler for protected calls: appends a stack traceback (debug.traceback) to string
// errors when the debug library is open; other error values pass unchanged.
int errorHandler(lua_State* L);

} // namespace LuaIntf

#include "platform/luaintf/LuaStack.h"

namespace LuaIntf
{

namespace detail
{
template <class R>
struct CallResults
{
    static constexpr int count = 1;
    static R read(lua_State* L, int first)
    {
        static_assert(!std::is_pointer_v<R> || !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<R>>, char>,
                      "a C string result would not outlive the call; use std::string");
        return Stack<R>::get(L, first);
    }
};

template <>
struct CallResults<void>
{
    static constexpr int count = 0;
    static void read(lua_State*, int) {}
};

template <class... T>
struct CallResults<std::tuple<T...>>
{
    static constexpr int count = sizeof...(T);
    static std::tuple<T...> read(lua_State* L, int first) { return readAll(L, first, std::index_sequence_for<T...>{}); }

    template <std::size_t... I>
    static std::tuple<T...> readAll(lua_State* L, int first, std::index_sequence<I...>)
    {
        return std::tuple<T...>{CallResults<T>::read(L, first + static_cast<int>(I))...};
    }
};

// Calls the function below `nargs` arguments on top of the stack, with `handler` as message handler;
// throws LuaException on a Lua error.
void protectedCall(lua_State* L, int nargs, int nresults, int handler);
} // namespace detail

template <class V>
LuaRef LuaRef::fromValue(lua_State* L, V&& value)
{
    detail::StackRestore restore(L);
    LuaIntf::push(L, std::forward<V>(value));
    return LuaRef(L, -1);
}

template <class T>
T LuaRef::toValue() const
{
    lua_State* L = requireState();
    detail::StackRestore restore(L);
    push(L);
    return detail::CallResults<T>::read(L, lua_gettop(L));
}

template <class V, class K>
V LuaRef::get(const K& key) const
{
    lua_State* L = requireState();
    detail::StackRestore restore(L);
    push(L);
    requireTable(L);
    LuaIntf::push(L, key);
    lua_rawget(L, -2);
    return detail::CallResults<V>::read(L, lua_gettop(L));
}

template <class K, class V>
void LuaRef::set(const K& key, V&& value) const
{
    lua_State* L = requireState();
    detail::StackRestore restore(L);
    push(L);
    requireTable(L);
    LuaIntf::push(L, key);
    LuaIntf::push(L, std::forward<V>(value));
    lua_rawset(L, -3);
}

template <class R, class... A>
R LuaRef::call(A&&... args) const
{
    lua_State* L = requireState();
    detail::StackRestore restore(L);
    lua_pushcfunction(L, errorHandler);
    const int handler = lua_gettop(L);
    push(L);
    (LuaIntf::push(L, std::forward<A>(args)), ...);
    detail::protectedCall(L, lua_gettop(L) - handler - 1, detail::CallResults<R>::count, handler);
    return detail::CallResults<R>::read(L, handler + 1);
}

} // namespace LuaIntf
