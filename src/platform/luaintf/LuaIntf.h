#pragma once

// The Lua binding kit: native functions, modules, constants and classes published into a Lua 5.1 state.
//
//   LuaBinding.h    builders: LuaBinding(L).beginModule / beginClass / addFunction / addProperty / addConstant
//   LuaFunctor.h    how bound callables read arguments, report argument errors and turn exceptions into Lua errors
//   LuaStack.h      conversions between native values and the Lua stack; LuaIntf::push and LuaIntf::get
//   LuaRef.h        LuaRef: a Lua value held across calls; errorHandler for protected calls
//   LuaException.h  LuaException: a Lua error seen from native code
//
// Lua is built as C++ here, so Lua errors unwind as exceptions of their own. Native code called from Lua must not
// use catch (...), which would swallow them; the kit catches std::exception only.
#include "platform/luaintf/LuaBinding.h"
#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaRef.h"
#include "platform/luaintf/LuaStack.h"
