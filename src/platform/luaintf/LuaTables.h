#pragma once

#include <typeinfo>

#include <lua.hpp>

#include "platform/luaintf/LuaClassInfo.h"
#include "platform/luaintf/LuaRef.h"

// The Lua tables behind modules and classes. Builders (LuaBinding.h) push the closures; these functions put them
// in place.
//
// A module is a plain table; functions and sub-modules are raw fields of it. Once it has a property or a
// constant it also gets a hidden metatable: reading the name calls the getter, writing it calls the setter or,
// without one, raises "property '<name>' is read-only"; other names stay ordinary fields.
//
// A class has a class table (a module: static functions, constants, and __call for the constructor when there is
// one) and a hidden metatable for its objects, whose __index finds methods and property getters up the chain of
// base classes, and whose __newindex calls property setters (read-only objects and properties without a setter
// raise "property '<name>' is read-only"). Like luaL_error, these errors carry the calling script's position.
namespace LuaIntf::detail
{

// Field `name` of `parent` as a module table: the existing table, or a new one in place of anything else.
LuaRef openModule(lua_State* L, const LuaRef& parent, const char* name);

// parent[name] = the value on top of the stack (raw), which is popped.
void setField(lua_State* L, const LuaRef& table, const char* name);

// Makes `name` a property of the module; the getter closure and, when `hasSetter`, the setter closure above it
// are on top of the stack and are popped. A getter is called with no argument, a setter with the new value.
void setModuleProperty(lua_State* L, const LuaRef& module, const char* name, bool hasSetter);

// Makes `name` a read-only constant of the module; the value on top of the stack is popped.
void setModuleConstant(lua_State* L, const LuaRef& module, const char* name);

// How a class's object pointers reach its base.
struct ClassCasts
{
    const std::type_info* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    void* (*fromBase)(void*) = nullptr;
};

// The class `type` in this state, made on first call (its base must be bound already; else LuaException), and
// its class table put into parent[name]. A second call reuses the class and its tables.
ClassInfo& openClass(lua_State* L, const LuaRef& parent, const char* name, const std::type_info& type,
                     const ClassCasts& casts);

LuaRef classTable(lua_State* L, const ClassInfo& cls);

// The closure on top of the stack becomes a method of the class; popped.
void setMethod(lua_State* L, const ClassInfo& cls, const char* name);

// Getter closure (called with the object) and, when `hasSetter`, setter closure (object, value) on top; popped.
void setInstanceProperty(lua_State* L, const ClassInfo& cls, const char* name, bool hasSetter);

// The closure on top of the stack becomes the class table's __call; popped.
void setConstructor(lua_State* L, const ClassInfo& cls);

} // namespace LuaIntf::detail
