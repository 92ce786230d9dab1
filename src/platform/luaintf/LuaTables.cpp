/*
 * Builds the Lua tables behind bound modules and classes, and the metamethods that serve them. A
 * module is a plain table whose metatable holds getters and setters; its raw fields are found by
 * Lua before any metamethod runs. A class has registry tables for methods, getters and setters, a
 * metatable for its objects, and a class table that is itself a module and carries the
 * constructor. openClass must run before members are added, and base classes must be opened before
 * derived ones. Most setters here take their closures from the top of the stack and pop them.
 */
#include "platform/luaintf/LuaTables.h"

#include <string>

#include "platform/luaintf/LuaObject.h"
#include "platform/luaintf/LuaStateData.h"

namespace LuaIntf::detail
{

namespace
{
// Marks the metatables of module tables (as a light-userdata key).
const char moduleKeyAnchor = 0;

void* moduleKey()
{
    return const_cast<char*>(&moduleKeyAnchor);
}

// A table key as text for messages.
std::string keyText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
    {
        std::size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        return std::string(bytes, length);
    }
    if (lua_type(L, index) == LUA_TNUMBER)
    {
        // lua_tostring changes a number into a string in place, so a copy is converted and the
        // caller's key stays a number.
        lua_pushvalue(L, index);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    return std::string("(") + luaL_typename(L, index) + ")";
}

// Raises `message` as luaL_error does: prefixed with the calling script's position.
int raise(lua_State* L, const std::string& message)
{
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
    // lua_error does not return; the int result only lets metamethods write "return raise(...)".
    return lua_error(L);
}

int raiseReadOnly(lua_State* L, int keyIndex)
{
    return raise(L, "property '" + keyText(L, keyIndex) + "' is read-only");
}

// __index of a module: upvalue 1 is the table of getters.
int moduleIndex(lua_State* L)
{
    // Lua gets here only for keys the module table lacks. A getter is called without arguments and
    // its result replaces it on the stack; with no getter, the nil already on top is the answer.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
    {
        lua_call(L, 0, 1);
    }
    return 1;
}

// __newindex of a module: upvalues 1 and 2 are the tables of getters and setters.
int moduleNewIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (!lua_isnil(L, -1))
    {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    // Without a setter, a getter of the same name marks the property as read-only. A name with
    // neither becomes an ordinary field.
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
    {
        return raiseReadOnly(L, 2);
    }
    // Cuts the stack back to table, key and value, the layout lua_rawset needs. The raw store also
    // keeps this metamethod from being entered again.
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// Serves as the getter of constants: the value lives in the closure's upvalue and is handed out on
// each read.
int returnUpvalue(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Leaves the module metatable of the table at `index` on the stack, making it on first use.
void pushModuleMetatable(lua_State* L, int index)
{
    // The pushes below would shift a relative index, so it is made absolute: with 5 values on the
    // stack, -1 becomes 5 - 1 + 1 = 5. Pseudo-indices do not fit this formula.
    index = index > 0 ? index : lua_gettop(L) + index + 1;
    if (lua_getmetatable(L, index) != 0)
    {
        lua_pushlightuserdata(L, moduleKey());
        lua_rawget(L, -2);
        const bool ours = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (ours)
        {
            return;
        }
        // The foreign metatable is popped and left unchanged, since replacing it would lose the
        // table's own behaviour.
        lua_pop(L, 1);
        throw LuaException("a table bound as a module already has a metatable of its own");
    }
    lua_createtable(L, 0, 6);
    lua_pushlightuserdata(L, moduleKey());
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_newtable(L); // getters
    lua_newtable(L); // setters
    // From here the stack holds metatable, getters, setters; each copy pushed on top puts the
    // metatable at -4.
    lua_pushvalue(L, -2);
    lua_setfield(L, -4, "__get");
    lua_pushvalue(L, -1);
    lua_setfield(L, -4, "__set");
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, moduleIndex, 1);
    lua_setfield(L, -4, "__index");
    // Takes both tables off the stack as upvalues 1 and 2, which leaves the metatable at -2 below
    // the new closure.
    lua_pushcclosure(L, moduleNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    // With a __metatable field, even a false one, getmetatable in scripts returns that field and
    // setmetatable refuses to replace the metatable.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    // lua_setmetatable pops the copy; the original stays on top for the caller.
    lua_pushvalue(L, -1);
    lua_setmetatable(L, index);
}

// Stores the value on top into the registry table `ref` under `name` (raw); popped.
void setInRegistryTable(lua_State* L, int ref, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushstring(L, name);
    // The stack is value, table, name, so -3 is the value. The store consumes the name and the
    // copy, and the final pop removes the table and the original.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void clearInRegistryTable(lua_State* L, int ref, const char* name)
{
    // Storing nil in a Lua table removes the entry, so a lookup falls through as if the name had
    // never been set.
    lua_pushnil(L);
    setInRegistryTable(L, ref, name);
}

// __index of objects: upvalue 1 is the ClassInfo of the metatable.
int instanceIndex(lua_State* L)
{
    // Walks from the object's class up through its bases and stops at the first match, so a
    // derived member hides a base member of the same name. Within one class a method wins over a
    // getter.
    for (auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1))); cls != nullptr;
         cls = cls->base)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->methods);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
        {
            return 1;
        }
        lua_pop(L, 2);
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->getters);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
        {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
        lua_pop(L, 2);
    }
    lua_pushnil(L);
    return 1;
}

// __newindex of objects: upvalue 1 is the ClassInfo of the metatable.
int instanceNewIndex(lua_State* L)
{
    const auto* object = static_cast<const ObjectHolder*>(userdataObject(lua_touserdata(L, 1)));
    const auto* own = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    for (const ClassInfo* cls = own; cls != nullptr; cls = cls->base)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->setters);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
        {
            // The const check comes after the setter is found, so a read-only object reports
            // "read-only" for a known property and "has no property" for an unknown one.
            if (object != nullptr && object->isConst())
            {
                return raiseReadOnly(L, 2);
            }
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
        lua_pop(L, 2);
        // A getter without a setter ends the search at this class. If a derived class has a
        // read-only "size" and its base a writable one, assigning to "size" is an error and does
        // not reach the base setter.
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->getters);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
        {
            return raiseReadOnly(L, 2);
        }
        lua_pop(L, 2);
    }
    // By now the loop has run past the last base, so the message uses the class whose metatable
    // was entered.
    return raise(L, own->name + " has no property '" + keyText(L, 2) + "'");
}

int instanceToString(lua_State* L)
{
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* object = static_cast<const ObjectHolder*>(userdataObject(lua_touserdata(L, 1)));
    lua_pushfstring(L, "%s: %p", cls->name.c_str(), object != nullptr ? object->object() : nullptr);
    return 1;
}

// Two userdata of one class are equal when they refer to the same object.
int instanceEquals(lua_State* L)
{
    const auto* a = static_cast<const ObjectHolder*>(userdataObject(lua_touserdata(L, 1)));
    const auto* b = static_cast<const ObjectHolder*>(userdataObject(lua_touserdata(L, 2)));
    // A userdata without an object equals no other one, not even another that has none.
    lua_pushboolean(L, a != nullptr && b != nullptr && a->object() == b->object());
    return 1;
}

int newRegistryTable(lua_State* L)
{
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void makeInstanceMetatable(lua_State* L, ClassInfo& cls)
{
    lua_createtable(L, 0, 8);
    lua_pushlightuserdata(L, classKey());
    // The metatable and its closures hold the bare address of cls, so the ClassInfo must stay in
    // place as long as they can be reached. StateData owns it and does not erase it.
    lua_pushlightuserdata(L, &cls);
    lua_rawset(L, -3);
    lua_pushlightuserdata(L, &cls);
    lua_pushcclosure(L, instanceIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, &cls);
    lua_pushcclosure(L, instanceNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushlightuserdata(L, &cls);
    lua_pushcclosure(L, instanceToString, 1);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, instanceEquals);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, collectUserdataObject);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    cls.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
}
} // namespace

LuaRef openModule(lua_State* L, const LuaRef& parent, const char* name)
{
    StackRestore restore(L);
    parent.push(L);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    // An existing table is reused, so a module can be opened repeatedly and keeps its fields. Any
    // other value under that name is replaced by a new table.
    if (lua_istable(L, -1))
    {
        return LuaRef(L, -1);
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    // The stack is parent, new table, name, copy, so -4 is the parent; the new table is left on
    // top for the reference.
    lua_rawset(L, -4);
    return LuaRef(L, -1);
}

void setField(lua_State* L, const LuaRef& table, const char* name)
{
    table.push(L);
    lua_pushstring(L, name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void setModuleProperty(lua_State* L, const LuaRef& module, const char* name, bool hasSetter)
{
    // With 5 values on the stack and a setter, the getter is at 4 and the setter at 5; without a
    // setter the getter is at 5. Restoring to getter - 1 therefore drops the closures too, also
    // when an exception leaves early.
    const int getter = lua_gettop(L) - (hasSetter ? 1 : 0);
    StackRestore popClosures(L, getter - 1);
    module.push(L);
    const int table = lua_gettop(L);
    pushModuleMetatable(L, table);
    const int metatable = lua_gettop(L);
    // A raw field of the same name would hide the property.
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_rawset(L, table);

    lua_getfield(L, metatable, "__get");
    lua_pushstring(L, name);
    lua_pushvalue(L, getter);
    lua_rawset(L, -3);
    lua_getfield(L, metatable, "__set");
    lua_pushstring(L, name);
    if (hasSetter)
    {
        lua_pushvalue(L, getter + 1);
    }
    else
    {
        // Storing nil drops a setter left by an earlier definition, so redefining a property
        // without one makes it read-only.
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
}

void setModuleConstant(lua_State* L, const LuaRef& module, const char* name)
{
    // The value on top moves into the closure, which then stands in for a getter; as there is no
    // setter, assigning to the constant raises the read-only error.
    lua_pushcclosure(L, returnUpvalue, 1);
    setModuleProperty(L, module, name, false);
}

ClassInfo& openClass(lua_State* L, const LuaRef& parent, const char* name, const std::type_info& type,
                     const ClassCasts& casts)
{
    StateData& state = StateData::of(L);
    // A type already bound in this state keeps its first name, base and casts; the call then only
    // places its class table under the given parent and name.
    ClassInfo* cls = state.findClass(type);
    if (cls == nullptr)
    {
        ClassInfo* base = nullptr;
        if (casts.base != nullptr)
        {
            base = state.findClass(*casts.base);
            // Checked before addClass, so a missing base leaves no half-built class behind.
            if (base == nullptr)
            {
                throw LuaException(std::string("the base class of ") + name + " is not bound in this Lua state");
            }
        }
        cls = &state.addClass(type, name);
        cls->base = base;
        cls->toBase = casts.toBase;
        cls->fromBase = casts.fromBase;
        cls->methods = newRegistryTable(L);
        cls->getters = newRegistryTable(L);
        cls->setters = newRegistryTable(L);
        makeInstanceMetatable(L, *cls);
        lua_newtable(L);
        // The new class table gets a module metatable, which lets it hold static properties and,
        // later, the constructor.
        pushModuleMetatable(L, -1);
        lua_pop(L, 1);
        cls->classTable = luaL_ref(L, LUA_REGISTRYINDEX);
        if (base != nullptr)
        {
            base->children.push_back(cls);
        }
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
    setField(L, parent, name);
    return *cls;
}

LuaRef classTable(lua_State* L, const ClassInfo& cls)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.classTable);
    return LuaRef::popFrom(L);
}

void setMethod(lua_State* L, const ClassInfo& cls, const char* name)
{
    setInRegistryTable(L, cls.methods, name);
}

void setInstanceProperty(lua_State* L, const ClassInfo& cls, const char* name, bool hasSetter)
{
    // The setter lies above the getter, so it is stored and popped first. Without one, any older
    // setter is cleared so that the new definition is read-only.
    if (hasSetter)
    {
        setInRegistryTable(L, cls.setters, name);
    }
    else
    {
        clearInRegistryTable(L, cls.setters, name);
    }
    setInRegistryTable(L, cls.getters, name);
}

void setConstructor(lua_State* L, const ClassInfo& cls)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.classTable);
    pushModuleMetatable(L, -1);
    // The stack is constructor, class table, metatable, so -3 is the constructor. As __call, it
    // receives the class table as its first argument, ahead of the script's own.
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "__call");
    lua_pop(L, 3);
}

} // namespace LuaIntf::detail
