#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <lua.hpp>

#include "platform/luaintf/LuaCallable.h"
#include "platform/luaintf/LuaFunctor.h"
#include "platform/luaintf/LuaRef.h"
#include "platform/luaintf/LuaTables.h"

// Builders that publish native functions, modules and classes into a Lua state, written as one expression:
//
//     LuaIntf::LuaBinding(L)
//         .beginModule("look")
//             .beginModule("sizes").addConstant("scrollbarWidth", 10).endModule()
//         .endModule()
//         .beginClass<Widget>("Widget")
//             .addConstructor([](std::string name) { return std::make_shared<Widget>(name); })
//             .addFunction("SetBounds", &Widget::SetBounds)
//             .addProperty("name", &Widget::GetName, &Widget::SetName)
//         .endClass()
//         .beginClass<Button, Widget>("Button")   // extends Widget, which must be bound first
//         .endClass();
//
// Every builder refers to its parent, so keep a chain in one expression (or keep the parent alive).
// Opening a module or class that exists already reuses it. Bound callables follow LuaFunctor.h.
namespace LuaIntf
{

template <class Parent>
class LuaModule;
template <class T, class Parent>
class LuaClass;

namespace detail
{
template <class T, class Base>
ClassCasts castsTo()
{
    ClassCasts casts;
    if constexpr (!std::is_void_v<Base>)
    {
        static_assert(std::is_base_of_v<Base, T>, "a bound class extends one of its bases");
        casts.base = &typeid(Base);
        casts.toBase = [](void* object) -> void* { return static_cast<Base*>(static_cast<T*>(object)); };
        if constexpr (std::is_polymorphic_v<Base>)
        {
            casts.fromBase = [](void* object) -> void* { return dynamic_cast<T*>(static_cast<Base*>(object)); };
        }
    }
    return casts;
}
} // namespace detail

// The globals table: global functions, modules and classes.
class LuaBinding
{
public:
    explicit LuaBinding(lua_State* L) : L_(L), table_(LuaRef::globals(L)) {}

    LuaModule<LuaBinding> beginModule(const char* name);

    template <class T, class Base = void>
    LuaClass<T, LuaBinding> beginClass(const char* name);

    template <class F>
    LuaBinding& addFunction(const char* name, F&& function)
    {
        detail::pushCallable(L_, name, detail::functionShape, std::forward<F>(function));
        detail::setField(L_, table_, name);
        return *this;
    }

    lua_State* state() const noexcept { return L_; }
    const LuaRef& table() const noexcept { return table_; }

private:
    lua_State* L_;
    LuaRef table_;
};

// A module table: functions, sub-modules, classes, properties and read-only constants.
template <class Parent>
class LuaModule
{
public:
    LuaModule(Parent& parent, const char* name)
        : parent_(parent), L_(parent.state()), table_(detail::openModule(L_, parent.table(), name))
    {}

    LuaModule<LuaModule> beginModule(const char* name) { return LuaModule<LuaModule>(*this, name); }

    template <class T, class Base = void>
    LuaClass<T, LuaModule> beginClass(const char* name)
    {
        return LuaClass<T, LuaModule>(*this, name, detail::castsTo<T, Base>());
    }

    template <class F>
    LuaModule& addFunction(const char* name, F&& function)
    {
        detail::pushCallable(L_, name, detail::functionShape, std::forward<F>(function));
        detail::setField(L_, table_, name);
        return *this;
    }

    // A read-only property: `getter()` gives its value; writing it raises "property '<name>' is read-only".
    template <class G>
    LuaModule& addProperty(const char* name, G&& getter)
    {
        detail::pushCallable(L_, name, detail::functionShape, std::forward<G>(getter));
        detail::setModuleProperty(L_, table_, name, false);
        return *this;
    }

    // A property read by `getter()` and written by `setter(value)`.
    template <class G, class S>
    LuaModule& addProperty(const char* name, G&& getter, S&& setter)
    {
        detail::pushCallable(L_, name, detail::functionShape, std::forward<G>(getter));
        detail::pushCallable(L_, name, detail::functionShape, std::forward<S>(setter));
        detail::setModuleProperty(L_, table_, name, true);
        return *this;
    }

    // A read-only constant, converted once (LuaIntf::push).
    template <class V>
    LuaModule& addConstant(const char* name, V&& value)
    {
        LuaIntf::push(L_, std::forward<V>(value));
        detail::setModuleConstant(L_, table_, name);
        return *this;
    }

    Parent& endModule() { return parent_; }

    lua_State* state() const noexcept { return L_; }
    const LuaRef& table() const noexcept { return table_; }

private:
    Parent& parent_;
    lua_State* L_;
    LuaRef table_;
};

// A class: its class table (constructor, static functions, constants) and the methods and properties of its
// objects. Methods are called with the colon syntax; the object is their first parameter.
template <class T, class Parent>
class LuaClass
{
public:
    LuaClass(Parent& parent, const char* name, const detail::ClassCasts& casts)
        : parent_(parent), L_(parent.state()), cls_(&detail::openClass(L_, parent.table(), name, typeid(T), casts))
    {}

    // Calling the class table calls `factory(args...)` and returns its result (LuaIntf::push): a T is held by
    // value, a std::shared_ptr<T> is shared, a T* is a plain reference owned elsewhere.
    template <class F>
    LuaClass& addConstructor(F&& factory)
    {
        detail::pushCallable(L_, cls_->name, detail::constructorShape, std::forward<F>(factory));
        detail::setConstructor(L_, *cls_);
        return *this;
    }

    // Calling the class table builds T(args...) held by value.
    template <class... A>
    LuaClass& addConstructor()
    {
        return addConstructor([](A... args) { return T(std::forward<A>(args)...); });
    }

    // A method: a member function of T (or of a base of T), or a callable whose first parameter is the object
    // (`T*`, `T&`, `const T&`, `const T*` or `std::shared_ptr<T>`). Const member functions and const object
    // parameters also apply to read-only objects.
    template <class F>
    LuaClass& addFunction(const char* name, F&& method)
    {
        detail::pushCallable(L_, name, detail::methodShape, detail::asMethod<T>(std::forward<F>(method)));
        detail::setMethod(L_, *cls_, name);
        return *this;
    }

    // A function of the class table, called with the dot syntax.
    template <class F>
    LuaClass& addStaticFunction(const char* name, F&& function)
    {
        detail::pushCallable(L_, name, detail::functionShape, std::forward<F>(function));
        detail::setField(L_, detail::classTable(L_, *cls_), name);
        return *this;
    }

    // A read-only property of the objects; `getter` is a const member function or a callable taking the object.
    template <class G>
    LuaClass& addProperty(const char* name, G&& getter)
    {
        detail::pushCallable(L_, name, detail::methodShape, detail::asMethod<T>(std::forward<G>(getter)));
        detail::setInstanceProperty(L_, *cls_, name, false);
        return *this;
    }

    // A property with a setter: a member function taking the value, or a callable (object, value).
    template <class G, class S>
    LuaClass& addProperty(const char* name, G&& getter, S&& setter)
    {
        detail::pushCallable(L_, name, detail::methodShape, detail::asMethod<T>(std::forward<G>(getter)));
        detail::pushCallable(L_, name, detail::methodShape, detail::asMethod<T>(std::forward<S>(setter)));
        detail::setInstanceProperty(L_, *cls_, name, true);
        return *this;
    }

    // A data member as a property, writable unless `writable` is false.
    template <class B, class V>
    LuaClass& addVariable(const char* name, V B::*member, bool writable = true)
    {
        if (writable)
        {
            return addProperty(name, detail::memberGetter<T>(member), detail::memberSetter<T>(member));
        }
        return addProperty(name, detail::memberGetter<T>(member));
    }

    // A read-only constant of the class table.
    template <class V>
    LuaClass& addConstant(const char* name, V&& value)
    {
        LuaIntf::push(L_, std::forward<V>(value));
        detail::setModuleConstant(L_, detail::classTable(L_, *cls_), name);
        return *this;
    }

    Parent& endClass() { return parent_; }

private:
    Parent& parent_;
    lua_State* L_;
    detail::ClassInfo* cls_;
};

inline LuaModule<LuaBinding> LuaBinding::beginModule(const char* name)
{
    return LuaModule<LuaBinding>(*this, name);
}

template <class T, class Base>
LuaClass<T, LuaBinding> LuaBinding::beginClass(const char* name)
{
    return LuaClass<T, LuaBinding>(*this, name, detail::castsTo<T, Base>());
}

} // namespace LuaIntf
