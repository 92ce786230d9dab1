#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

// Signatures of the callables the kit binds: function pointers, lambdas and other function objects with one
// operator(), and member functions or data members adapted so that the object comes first.
namespace LuaIntf::detail
{

template <class R, class... A>
struct Signature
{
    using Result = R;
    using Arguments = std::tuple<A...>;
};

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())>
{};

template <class R, class... A>
struct CallableTraits<R (*)(A...)> : Signature<R, A...>
{};
template <class R, class... A>
struct CallableTraits<R (*)(A...) noexcept> : Signature<R, A...>
{};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...)> : Signature<R, A...>
{};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const> : Signature<R, A...>
{};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) noexcept> : Signature<R, A...>
{};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const noexcept> : Signature<R, A...>
{};

// A member function of C (or of a base of C) called on a C given first. A const member function takes a
// const C*, so it also applies to read-only objects.
template <class C, class M>
struct MemberCall;

template <class C, class B, class R, class... A>
struct MemberCall<C, R (B::*)(A...)>
{
    R (B::*function)(A...);
    R operator()(C* self, A... args) const { return (self->*function)(std::forward<A>(args)...); }
};
template <class C, class B, class R, class... A>
struct MemberCall<C, R (B::*)(A...) noexcept>
{
    R (B::*function)(A...) noexcept;
    R operator()(C* self, A... args) const { return (self->*function)(std::forward<A>(args)...); }
};
template <class C, class B, class R, class... A>
struct MemberCall<C, R (B::*)(A...) const>
{
    R (B::*function)(A...) const;
    R operator()(const C* self, A... args) const { return (self->*function)(std::forward<A>(args)...); }
};
template <class C, class B, class R, class... A>
struct MemberCall<C, R (B::*)(A...) const noexcept>
{
    R (B::*function)(A...) const noexcept;
    R operator()(const C* self, A... args) const { return (self->*function)(std::forward<A>(args)...); }
};

// Member functions become MemberCall on class C; other callables pass unchanged.
template <class C, class F>
decltype(auto) asMethod(F&& f)
{
    using Plain = std::decay_t<F>;
    if constexpr (std::is_member_function_pointer_v<Plain>)
    {
        return MemberCall<C, Plain>{f};
    }
    else
    {
        return std::forward<F>(f);
    }
}

// Reading and writing a data member of C (or of a base of C).
template <class C, class B, class V>
auto memberGetter(V B::*member)
{
    static_assert(!std::is_function_v<V>, "use addProperty for member functions");
    return [member](const C* self) -> V { return self->*member; };
}

template <class C, class B, class V>
auto memberSetter(V B::*member)
{
    return [member](C* self, V value) { self->*member = std::move(value); };
}

} // namespace LuaIntf::detail
