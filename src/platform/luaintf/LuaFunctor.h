#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "platform/luaintf/LuaCallable.h"
#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaStack.h"
#include "platform/luaintf/LuaUserdata.h"

// Native callables bound into Lua. Each lives in a userdata that is the upvalue of a C closure; the closure reads
// the arguments (LuaStack.h), calls the native code and pushes the results. An argument that does not convert
// raises "bad argument #n to 'name' (<reason>)" (for a method's object: "calling 'name' on bad self (<reason>)");
// a std::exception thrown by the native code raises a Lua error whose message is its what(). As with luaL_error,
// the message is prefixed with the calling script's position ("chunk:line: ") when a script made the call.
//
// Parameters may be any type of LuaStack.h, `const T&`, `T&` or `T` of a bound class, and `lua_State*`, which
// receives the calling state and takes no Lua argument. Results follow LuaIntf::push: `T&` of a bound class
// goes as a reference, a bound class by value as a copy, std::tuple as several results.
namespace LuaIntf::detail
{

// How a bound callable meets its Lua arguments.
struct CallShape
{
    int firstIndex;  // stack slot of the first native parameter
    int numberShift; // slot minus shift is the argument number in messages
    bool hasSelf;    // the first native parameter is the object of a method
};

inline constexpr CallShape functionShape{1, 0, false};
inline constexpr CallShape methodShape{1, 1, true};
// A class table's __call: slot 1 is the class table itself.
inline constexpr CallShape constructorShape{2, 1, false};

class Functor : public UserdataObject
{
public:
    Functor(std::string name, CallShape shape) : name_(std::move(name)), shape_(shape) {}

    // Reads the arguments, calls the native code, pushes the results and returns their count.
    virtual int call(lua_State* L) = 0;

    const std::string& name() const noexcept { return name_; }
    const CallShape& shape() const noexcept { return shape_; }

    // The message for an argument that did not convert.
    std::string describe(const LuaTypeError& error) const;

private:
    std::string name_;
    CallShape shape_;
};

// The lua_CFunction of every bound callable.
int invokeFunctor(lua_State* L);

// Turns the functor userdata on top of the stack into the closure that calls it.
void closeFunctor(lua_State* L);

// How one native parameter is taken from Lua: `Held` keeps the value alive during the call, pass() hands it on.
template <class A>
struct ArgReader
{
    using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
    static constexpr bool object = isBoundClass<Plain>;
    static constexpr bool mutableRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    static_assert(object || !mutableRef, "a non-const reference parameter cannot be filled from Lua");

    static constexpr bool takesSlot = true;
    using Held = std::conditional_t<
        object,
        std::conditional_t<std::is_rvalue_reference_v<A>, Plain, std::conditional_t<mutableRef, Plain*, const Plain*>>,
        Plain>;

    static Held read(lua_State* L, int index)
    {
        if constexpr (object && !std::is_rvalue_reference_v<A>)
        {
            return getPointer<std::remove_pointer_t<Held>>(L, index);
        }
        else
        {
            return Stack<Plain>::get(L, index);
        }
    }

    static decltype(auto) pass(Held& held)
    {
        if constexpr (object && !std::is_rvalue_reference_v<A>)
        {
            return *held;
        }
        else
        {
            return std::move(held);
        }
    }
};

template <>
struct ArgReader<lua_State*>
{
    static constexpr bool takesSlot = false;
    using Held = lua_State*;
    static Held read(lua_State* L, int) { return L; }
    static lua_State* pass(Held held) { return held; }
};

// Stack slot of each parameter, counted from the first.
template <class... A>
constexpr std::array<int, sizeof...(A)> slotOffsets()
{
    std::array<int, sizeof...(A)> offsets{};
    [[maybe_unused]] int next = 0;
    [[maybe_unused]] std::size_t i = 0;
    ((offsets[i++] = next, next += ArgReader<A>::takesSlot ? 1 : 0), ...);
    return offsets;
}

template <class R, class Arguments>
struct Invoker;

template <class R, class... A>
struct Invoker<R, std::tuple<A...>>
{
    using Held = std::tuple<typename ArgReader<A>::Held...>;

    template <class F>
    static int call(lua_State* L, F& function, const Functor& functor)
    {
        Held held = read(L, functor, std::index_sequence_for<A...>{});
        return invoke(L, function, held, std::index_sequence_for<A...>{});
    }

    template <std::size_t... I>
    static Held read([[maybe_unused]] lua_State* L, const Functor& functor, std::index_sequence<I...>)
    {
        [[maybe_unused]] constexpr auto offsets = slotOffsets<A...>();
        [[maybe_unused]] const int first = functor.shape().firstIndex;
        try
        {
            return Held{ArgReader<A>::read(L, first + offsets[I])...};
        }
        catch (const LuaTypeError& error)
        {
            throw std::runtime_error(functor.describe(error));
        }
    }

    template <class F, std::size_t... I>
    static int invoke(lua_State* L, F& function, [[maybe_unused]] Held& held, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            std::invoke(function, ArgReader<A>::pass(std::get<I>(held))...);
            return 0;
        }
        else
        {
            return LuaIntf::push(L, std::invoke(function, ArgReader<A>::pass(std::get<I>(held))...));
        }
    }
};

template <class F>
class BoundCall final : public Functor
{
public:
    template <class G>
    BoundCall(std::string name, CallShape shape, G&& function)
        : Functor(std::move(name), shape), function_(std::forward<G>(function))
    {}

    int call(lua_State* L) override
    {
        using Traits = CallableTraits<F>;
        return Invoker<typename Traits::Result, typename Traits::Arguments>::call(L, function_, *this);
    }

private:
    F function_;
};

// Pushes a closure that calls `function`.
template <class F>
void pushCallable(lua_State* L, std::string name, CallShape shape, F&& function)
{
    newUserdataObject<BoundCall<std::decay_t<F>>>(L, std::move(name), shape, std::forward<F>(function));
    closeFunctor(L);
}

} // namespace LuaIntf::detail
