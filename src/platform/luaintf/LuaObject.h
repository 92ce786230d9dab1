#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/luaintf/LuaClassInfo.h"
#include "platform/luaintf/LuaObjectHolder.h"
#include "platform/luaintf/LuaStateData.h"

// Bound objects on the Lua stack: pushing them as their most-derived bound class, and taking them back as the
// class a native function expects. Errors use the kit's texts:
//   "expect userdata, got <type>"        the value is not an object;
//   "expect <Class>, got <Class or type>" the object is of another class;
//   "expect non-const <Class>, got const <Class>";
//   "is not shared object"               a std::shared_ptr is asked for an object not held by one;
//   "the <Class> has been deleted"        a watched object that native code has deleted since.
namespace LuaIntf::detail
{

// Where an object stands once its most-derived bound class is known.
struct LocatedObject
{
    ClassInfo* cls;
    void* object;
};

// Finds the most-derived bound class of an object seen through `staticType`: its exact dynamic type when bound,
// else the deepest bound class below `staticType` that the object is an instance of.
LocatedObject locateObject(lua_State* L, const std::type_info& staticType, void* object,
                           const std::type_info* dynamicType, void* completeObject);

// Address used as the key under which an instance metatable names its ClassInfo (as light userdata).
// Scripts cannot make light userdata, so they cannot forge it.
void* classKey() noexcept;

// The bound class of the userdata of ours at `index`, or null for any other value.
ClassInfo* classAt(lua_State* L, int index);

// Sets the metatable of class `cls` on the userdata on top of the stack.
void setObjectMetatable(lua_State* L, const ClassInfo& cls);

// The object at `index` as class `type`; throws LuaTypeError. `owner` receives the shared owner when asked.
void* toObject(lua_State* L, int index, const std::type_info& type, bool needNonConst, bool needShared,
               std::shared_ptr<void>* owner);

// The holder of a userdata of ours at `index`, or null for any other value.
ObjectHolder* holderAt(lua_State* L, int index);

template <class T>
LocatedObject locate(lua_State* L, T* pointer)
{
    using U = std::remove_cv_t<T>;
    void* object = static_cast<void*>(const_cast<U*>(pointer));
    if constexpr (std::is_polymorphic_v<U>)
    {
        void* complete = const_cast<void*>(dynamic_cast<const void*>(pointer));
        return locateObject(L, typeid(U), object, &typeid(*pointer), complete);
    }
    else
    {
        return locateObject(L, typeid(U), object, nullptr, nullptr);
    }
}

// Pushes a non-owning reference (nil for null). A pointer to const gives a read-only object.
template <class T>
void pushReference(lua_State* L, T* pointer)
{
    if (pointer == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    const LocatedObject where = locate(L, pointer);
    newUserdataObject<ReferenceHolder>(L, where.object, std::is_const_v<T>);
    setObjectMetatable(L, *where.cls);
}

// Pushes a non-owning reference that refuses every use once `watch` reports the object deleted (nil for null).
template <class T>
void pushWatched(lua_State* L, T* pointer, std::unique_ptr<ObjectWatch> watch)
{
    if (pointer == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    const LocatedObject where = locate(L, pointer);
    newUserdataObject<WatchedHolder>(L, where.object, std::is_const_v<T>, std::move(watch));
    setObjectMetatable(L, *where.cls);
}

// Pushes an object shared between Lua and native code (nil for null).
template <class T>
void pushShared(lua_State* L, std::shared_ptr<T> pointer)
{
    if (!pointer)
    {
        lua_pushnil(L);
        return;
    }
    const LocatedObject where = locate(L, pointer.get());
    using U = std::remove_cv_t<T>;
    newUserdataObject<SharedHolder>(L, std::shared_ptr<void>(std::const_pointer_cast<U>(std::move(pointer))),
                                    where.object, std::is_const_v<T>);
    setObjectMetatable(L, *where.cls);
}

// Pushes a copy of `value` (or the value moved in) held inside the userdata.
template <class T, class V>
void pushValue(lua_State* L, V&& value)
{
    const ClassInfo& cls = StateData::of(L).requireClass(typeid(T));
    newUserdataObject<ValueHolder<T>>(L, std::forward<V>(value));
    setObjectMetatable(L, cls);
}

template <class T>
T* getPointer(lua_State* L, int index)
{
    using U = std::remove_cv_t<T>;
    return static_cast<T*>(toObject(L, index, typeid(U), !std::is_const_v<T>, false, nullptr));
}

template <class T>
std::shared_ptr<T> getShared(lua_State* L, int index)
{
    using U = std::remove_cv_t<T>;
    std::shared_ptr<void> owner;
    void* object = toObject(L, index, typeid(U), !std::is_const_v<T>, true, &owner);
    return std::shared_ptr<T>(std::move(owner), static_cast<T*>(object));
}

} // namespace LuaIntf::detail
