/*
 * Creates and finds the one StateData record of a Lua state, stored in the registry under the
 * address of a private constant. of() is the way in: it looks the record up, creates it when the
 * entry is absent and notes the main thread when it can. The class methods keep one ClassInfo per
 * C++ type, and the destructor flips the token that native references watch.
 */
#include "platform/luaintf/LuaStateData.h"

#include <cstdlib>
#include <cxxabi.h>

#include "platform/luaintf/LuaException.h"

namespace LuaIntf::detail
{

namespace
{
// Its address is the registry key of the state data; scripts cannot make such a key.
const char stateDataKey = 0;

void pushGcMetatable(lua_State* L)
{
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, collectUserdataObject);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
}
} // namespace

StateData& StateData::create(lua_State* L)
{
    StateData* data = newUserdataObject<StateData>(L);
    pushGcMetatable(L);
    lua_setmetatable(L, -2);
    // lua_rawset wants the key below the value, so lua_insert moves the key under the userdata.
    lua_pushlightuserdata(L, const_cast<char*>(&stateDataKey));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    pushGcMetatable(L);
    data->functorMetatable_ = luaL_ref(L, LUA_REGISTRYINDEX);
    return *data;
}

StateData& StateData::of(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&stateDataKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // An absent entry means first use, while an entry without an object means the record was
    // already destroyed during closing and must not be made again.
    const bool present = !lua_isnil(L, -1);
    auto* data = static_cast<StateData*>(userdataObject(lua_touserdata(L, -1)));
    lua_pop(L, 1);
    if (!present)
    {
        data = &create(L);
    }
    else if (data == nullptr)
    {
        throw LuaException("the Lua state is being closed");
    }
    // lua_pushthread returns 1 only on the main thread, so the search is repeated on later calls
    // until one comes from there.
    if (data->main_ == nullptr)
    {
        if (lua_pushthread(L) == 1)
        {
            data->main_ = L;
        }
        lua_pop(L, 1);
    }
    return *data;
}

StateData::~StateData()
{
    *alive_ = false;
}

ClassInfo* StateData::findClass(const std::type_info& type) const
{
    const auto found = classes_.find(std::type_index(type));
    return found != classes_.end() ? found->second.get() : nullptr;
}

ClassInfo& StateData::addClass(const std::type_info& type, const char* name)
{
    auto& slot = classes_[std::type_index(type)];
    if (!slot)
    {
        // The ClassInfo lives on the heap so that its address survives rehashing; metatables hold
        // it as a raw pointer.
        slot = std::make_unique<ClassInfo>();
        slot->name = name;
        slot->type = &type;
    }
    return *slot;
}

ClassInfo& StateData::requireClass(const std::type_info& type) const
{
    if (ClassInfo* info = findClass(type))
    {
        return *info;
    }
    throw LuaException("class " + readableTypeName(type) + " is not bound in this Lua state");
}

std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    // The demangled buffer comes from malloc; freeing null after a failure does nothing.
    std::free(demangled);
    return name;
}

} // namespace LuaIntf::detail
