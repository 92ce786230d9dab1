/*
 * Carries native objects into Lua and back while keeping each pointer typed as the class its
 * metatable names. On the way in, locateObject picks the bound class and the matching pointer, and
 * setObjectMetatable marks the userdata with that class. On the way back, toObject learns the
 * class through classAt, checks the holder and casts the pointer up to the class asked for.
 */
#include "platform/luaintf/LuaObject.h"

#include <string>

#include "platform/luaintf/LuaException.h"

namespace LuaIntf::detail
{

namespace
{
const char classKeyAnchor = 0;
}

void* classKey() noexcept
{
    return const_cast<char*>(&classKeyAnchor);
}

ClassInfo* classAt(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_getmetatable(L, index) == 0)
    {
        return nullptr;
    }
    // From here `index` is not used again, so a negative one stays valid despite the pushes.
    lua_pushlightuserdata(L, classKey());
    lua_rawget(L, -2);
    auto* cls = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<ClassInfo*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 2);
    return cls;
}

ObjectHolder* holderAt(lua_State* L, int index)
{
    if (classAt(L, index) == nullptr)
    {
        return nullptr;
    }
    return static_cast<ObjectHolder*>(userdataObject(lua_touserdata(L, index)));
}

LocatedObject locateObject(lua_State* L, const std::type_info& staticType, void* object,
                           const std::type_info* dynamicType, void* completeObject)
{
    StateData& state = StateData::of(L);
    if (dynamicType != nullptr)
    {
        if (ClassInfo* exact = state.findClass(*dynamicType))
        {
            // The complete object's address is the one that fits the dynamic type; `object` may
            // point at a base part inside it.
            return {exact, completeObject};
        }
    }
    // The dynamic type itself is not bound: descend from the static type to the deepest bound class it is.
    ClassInfo* cls = &state.requireClass(staticType);
    for (bool deeper = true; deeper;)
    {
        deeper = false;
        for (ClassInfo* child : cls->children)
        {
            // With A, B and C bound in a chain and an object of unbound D below C, the walk from A
            // ends at C. `object` must move with `cls`, because fromBase expects a pointer typed
            // as the current class.
            void* derived = child->fromBase != nullptr ? child->fromBase(object) : nullptr;
            if (derived != nullptr)
            {
                cls = child;
                object = derived;
                deeper = true;
                break;
            }
        }
    }
    return {cls, object};
}

void setObjectMetatable(lua_State* L, const ClassInfo& cls)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
    lua_setmetatable(L, -2);
}

void* toObject(lua_State* L, int index, const std::type_info& type, bool needNonConst, bool needShared,
               std::shared_ptr<void>* owner)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
    {
        throw LuaTypeError(index, std::string("expect userdata, got ") + luaL_typename(L, index));
    }
    const ClassInfo* target = StateData::of(L).findClass(type);
    const auto targetName = [&] { return target != nullptr ? target->name : readableTypeName(type); };
    const ClassInfo* actual = classAt(L, index);
    if (actual == nullptr)
    {
        throw LuaTypeError(index, "expect " + targetName() + ", got userdata");
    }
    const auto* holder = static_cast<ObjectHolder*>(userdataObject(lua_touserdata(L, index)));
    if (holder == nullptr)
    {
        throw LuaTypeError(index, "expect " + targetName() + ", got a collected " + actual->name);
    }
    // Tested before the cast, so a pointer to a deleted object is neither adjusted nor returned.
    if (holder->objectDeleted())
    {
        throw LuaTypeError(index, "the " + actual->name + " has been deleted");
    }
    // An unbound target also gives null and ends in the mismatch error.
    void* object = target != nullptr ? actual->castTo(target, holder->object()) : nullptr;
    if (object == nullptr)
    {
        throw LuaTypeError(index, "expect " + targetName() + ", got " + actual->name);
    }
    if (needNonConst && holder->isConst())
    {
        throw LuaTypeError(index, "expect non-const " + targetName() + ", got const " + actual->name);
    }
    if (needShared)
    {
        const std::shared_ptr<void>* shared = holder->owner();
        if (shared == nullptr)
        {
            throw LuaTypeError(index, "is not shared object");
        }
        // Written after the other checks, so `owner` is untouched when this throws.
        if (owner != nullptr)
        {
            *owner = *shared;
        }
    }
    return object;
}

} // namespace LuaIntf::detail
