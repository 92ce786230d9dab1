#pragma once

struct lua_State;

namespace LuaIntf
{

// Conversion of one native type to and from the Lua stack; see LuaStack.h.
template <class T, class Enable = void>
struct Stack;

// Pushes a native value; returns how many Lua values it pushed. See LuaStack.h.
template <class V>
int push(lua_State* L, V&& value);

} // namespace LuaIntf
