#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaObject.h"
#include "platform/luaintf/LuaRef.h"
#include "platform/luaintf/LuaStackFwd.h"

// How native values meet the Lua stack. Stack<T>::push returns the number of values pushed; Stack<T>::get reads
// the value at an index and throws LuaTypeError when it does not convert.
//
//   bool                    Lua truth both ways (nil and false are false, anything else is true)
//   integers, enums         numbers (fractions truncate toward zero); "number expected, got <type>"
//   float, double           numbers; "number expected, got <type>"
//   std::string, string_view, const char*
//                           strings; a number reads as its text; "string expected, got <type>"
//   std::optional<T>        nil or no value reads as empty; empty pushes nil
//   std::vector<T>          a table read from 1 to its length; pushes an array (1..n)
//   std::tuple<T...>        pushes one value per element (several results)
//   LuaRef                  any value; FunctionRef and TableRef only functions / tables
//   bound class T*          a reference to the object (nil for null); T const gives a read-only object
//   std::shared_ptr<T>      shared ownership; reading one asks an object held by std::shared_ptr
//   bound class T (value)   a copy held by Lua
namespace LuaIntf
{

namespace detail
{
template <class T>
struct IsLibraryType : std::false_type
{};
template <class C, class Tr, class A>
struct IsLibraryType<std::basic_string<C, Tr, A>> : std::true_type
{};
template <class C, class Tr>
struct IsLibraryType<std::basic_string_view<C, Tr>> : std::true_type
{};
template <class T>
struct IsLibraryType<std::optional<T>> : std::true_type
{};
template <class T, class A>
struct IsLibraryType<std::vector<T, A>> : std::true_type
{};
template <class T>
struct IsLibraryType<std::shared_ptr<T>> : std::true_type
{};
template <class... T>
struct IsLibraryType<std::tuple<T...>> : std::true_type
{};
template <class T>
struct IsLibraryType<Watched<T>> : std::true_type
{};

// Converts a Lua number to an integral type: truncation toward zero, clamped to 64 bits, then the usual
// modular conversion to narrower types. NaN gives 0.
template <class T>
T toIntegral(lua_Number n) noexcept
{
    if (n != n)
    {
        return 0;
    }
    if constexpr (std::is_unsigned_v<T>)
    {
        if (n >= 0)
        {
            return n >= 18446744073709551616.0 ? static_cast<T>(~0ULL)
                                               : static_cast<T>(static_cast<unsigned long long>(n));
        }
    }
    if (n >= 9223372036854775808.0)
    {
        return static_cast<T>(0x7fffffffffffffffLL);
    }
    if (n < -9223372036854775808.0)
    {
        return static_cast<T>(-0x7fffffffffffffffLL - 1);
    }
    return static_cast<T>(static_cast<long long>(n));
}

inline lua_Number checkNumber(lua_State* L, int index)
{
    if (!lua_isnumber(L, index))
    {
        throw LuaTypeError::expected(L, index, "number");
    }
    return lua_tonumber(L, index);
}

inline std::string_view checkString(lua_State* L, int index)
{
    if (!lua_isstring(L, index))
    {
        throw LuaTypeError::expected(L, index, "string");
    }
    std::size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    return std::string_view(bytes, length);
}
} // namespace detail

// A class type that the kit binds (rather than converts as a library value).
template <class T>
inline constexpr bool isBoundClass =
    std::is_class_v<T> && !detail::IsLibraryType<T>::value && !std::is_base_of_v<LuaRef, T>;

template <>
struct Stack<bool>
{
    static int push(lua_State* L, bool value)
    {
        lua_pushboolean(L, value ? 1 : 0);
        return 1;
    }
    static bool get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static int push(lua_State* L, T value)
    {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
    static T get(lua_State* L, int index) { return detail::toIntegral<T>(detail::checkNumber(L, index)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using Underlying = std::underlying_type_t<T>;
    static int push(lua_State* L, T value) { return Stack<Underlying>::push(L, static_cast<Underlying>(value)); }
    static T get(lua_State* L, int index) { return static_cast<T>(Stack<Underlying>::get(L, index)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static int push(lua_State* L, T value)
    {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
    static T get(lua_State* L, int index) { return static_cast<T>(detail::checkNumber(L, index)); }
};

template <>
struct Stack<std::string>
{
    static int push(lua_State* L, const std::string& value)
    {
        lua_pushlstring(L, value.data(), value.size());
        return 1;
    }
    static std::string get(lua_State* L, int index) { return std::string(detail::checkString(L, index)); }
};

// Reading gives a view of the Lua string, valid while the value stays on the stack.
template <>
struct Stack<std::string_view>
{
    static int push(lua_State* L, std::string_view value)
    {
        lua_pushlstring(L, value.data(), value.size());
        return 1;
    }
    static std::string_view get(lua_State* L, int index) { return detail::checkString(L, index); }
};

// Null pushes nil. Reading gives a pointer valid while the value stays on the stack.
template <>
struct Stack<const char*>
{
    static int push(lua_State* L, const char* value)
    {
        lua_pushstring(L, value);
        return 1;
    }
    static const char* get(lua_State* L, int index) { return detail::checkString(L, index).data(); }
};

template <>
struct Stack<char*> : Stack<const char*>
{};

template <>
struct Stack<std::nullptr_t>
{
    static int push(lua_State* L, std::nullptr_t)
    {
        lua_pushnil(L);
        return 1;
    }
};

template <>
struct Stack<LuaRef>
{
    static int push(lua_State* L, const LuaRef& value)
    {
        value.push(L);
        return 1;
    }
    static LuaRef get(lua_State* L, int index) { return LuaRef(L, index); }
};

template <>
struct Stack<FunctionRef> : Stack<LuaRef>
{
    static FunctionRef get(lua_State* L, int index)
    {
        if (!lua_isfunction(L, index))
        {
            throw LuaTypeError::expected(L, index, "function");
        }
        return FunctionRef(LuaRef(L, index));
    }
};

template <>
struct Stack<TableRef> : Stack<LuaRef>
{
    static TableRef get(lua_State* L, int index)
    {
        if (!lua_istable(L, index))
        {
            throw LuaTypeError::expected(L, index, "table");
        }
        return TableRef(LuaRef(L, index));
    }
};

template <class T>
struct Stack<std::optional<T>>
{
    static int push(lua_State* L, const std::optional<T>& value)
    {
        if (!value)
        {
            lua_pushnil(L);
            return 1;
        }
        return LuaIntf::push(L, *value);
    }
    static std::optional<T> get(lua_State* L, int index)
    {
        if (lua_isnoneornil(L, index))
        {
            return std::nullopt;
        }
        return Stack<T>::get(L, index);
    }
};

template <class T, class A>
struct Stack<std::vector<T, A>>
{
    static int push(lua_State* L, const std::vector<T, A>& values)
    {
        lua_createtable(L, static_cast<int>(values.size()), 0);
        int key = 0;
        for (const T& value : values)
        {
            LuaIntf::push(L, value);
            lua_rawseti(L, -2, ++key);
        }
        return 1;
    }
    static std::vector<T, A> get(lua_State* L, int index)
    {
        if (!lua_istable(L, index))
        {
            throw LuaTypeError::expected(L, index, "table");
        }
        const int table = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
        const int count = static_cast<int>(lua_objlen(L, table));
        std::vector<T, A> values;
        values.reserve(static_cast<std::size_t>(count));
        for (int key = 1; key <= count; ++key)
        {
            detail::StackRestore restore(L);
            lua_rawgeti(L, table, key);
            try
            {
                values.push_back(Stack<T>::get(L, -1));
            }
            catch (const LuaTypeError& e)
            {
                throw LuaTypeError(index, std::string(e.what()) + " at index " + std::to_string(key));
            }
        }
        return values;
    }
};

template <class... T>
struct Stack<std::tuple<T...>>
{
    static int push(lua_State* L, const std::tuple<T...>& values)
    {
        return std::apply([L](const T&... value) { return (0 + ... + LuaIntf::push(L, value)); }, values);
    }
};

// Bound objects by pointer: non-owning references.
template <class T>
struct Stack<T*, std::enable_if_t<isBoundClass<std::remove_cv_t<T>>>>
{
    static int push(lua_State* L, T* value)
    {
        detail::pushReference(L, value);
        return 1;
    }
    static T* get(lua_State* L, int index) { return detail::getPointer<T>(L, index); }
};

template <class T>
struct Stack<Watched<T>>
{
    static int push(lua_State* L, Watched<T> value)
    {
        detail::pushWatched(L, value.object, std::move(value.watch));
        return 1;
    }
};

template <class T>
struct Stack<std::shared_ptr<T>>
{
    static int push(lua_State* L, std::shared_ptr<T> value)
    {
        detail::pushShared(L, std::move(value));
        return 1;
    }
    static std::shared_ptr<T> get(lua_State* L, int index) { return detail::getShared<T>(L, index); }
};

// Bound objects by value: Lua holds its own copy.
template <class T>
struct Stack<T, std::enable_if_t<isBoundClass<T>>>
{
    template <class V>
    static int push(lua_State* L, V&& value)
    {
        detail::pushValue<T>(L, std::forward<V>(value));
        return 1;
    }
    static T get(lua_State* L, int index) { return *detail::getPointer<const T>(L, index); }
};

// Pushes any supported value; returns how many Lua values it pushed (a tuple pushes one per element).
// An lvalue of a bound class goes to Lua as a reference to that object; a temporary goes as a copy held by Lua
// (write `Foo(foo)` to hand Lua its own copy of `foo`).
template <class V>
int push(lua_State* L, V&& value)
{
    using Plain = std::remove_cv_t<std::remove_reference_t<V>>;
    if constexpr (std::is_lvalue_reference_v<V> && isBoundClass<Plain>)
    {
        detail::pushReference(L, &value);
        return 1;
    }
    else
    {
        return Stack<std::decay_t<V>>::push(L, std::forward<V>(value));
    }
}

// Reads the value at `index` as T; throws LuaTypeError.
template <class T>
T get(lua_State* L, int index)
{
    return Stack<T>::get(L, index);
}

} // namespace LuaIntf
