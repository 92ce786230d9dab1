#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/base_services.h"

// How native code runs texts and calls scripts in a state. The caller holds the instance's Lua lock around each
// call, except RunLuaChunkLocked, which takes the lock it is given. Texts are source only: a precompiled chunk is
// refused (see code_loading.h).

namespace orx
{

// A script result held natively. Fields that do not belong to the kind stay empty, zero or false.
struct LuaValue
{
    static constexpr std::int32_t kNil = 0;
    static constexpr std::int32_t kBoolean = 1;
    static constexpr std::int32_t kNumber = 3;
    static constexpr std::int32_t kString = 4;
    static constexpr std::int32_t kOther = -1;

    std::int32_t kind = kNil;
    std::string text;
    double number = 0.0;
    bool flag = false;

    // The value in that stack slot; strings are copied.
    static LuaValue FromStack(lua_State* L, int index);
};

// The results of one call, first result first.
struct LuaCallResult
{
    std::vector<LuaValue> values;
    bool failed = false;
};

// Compiles and runs the text without arguments, then sets the stack top to its height before the call plus `keep`
// (0 drops every result and any error message). True when the text compiled and ran; errors are not reported.
bool RunLuaString(lua_State* L, const std::string& text, int keep = 0);

// Pushes the global `name`, or field `name` of the global table `tableName`, and tells whether it is a function.
// Exactly one value is left: the value found, or the global `tableName` itself when that is not a table (nil when
// the look-up raised an error).
bool IsLuaFunction(lua_State* L, const char* name, const char* tableName = nullptr);

// Calls an optional script function (looked up as IsLuaFunction does) with no arguments and no results in a
// protected call. False when it is missing, not a function or failed; the stack is left as it was.
bool CallLuaFunction(lua_State* L, const char* name, const char* tableName = nullptr);

// Protected call of the function below the arguments. On failure the message is popped and false returned.
bool LuaProtectedCall(lua_State* L, int argumentCount, int resultCount);

// Compiles "local arg = {...};\n" followed by the text and pushes the function. False (nothing pushed) when the
// text does not compile.
bool LoadLuaChunkWithArgs(lua_State* L, const std::string& text);

// Protected call of the function below the arguments keeping every result, which are converted and popped. On
// failure prints "Error: <message>\n" to the standard output and returns an empty list marked failed.
LuaCallResult CallLuaCollectResults(lua_State* L, int argumentCount);

// Under `lock` (null: none), compiles the text with LoadLuaChunkWithArgs and runs it through
// CallLuaCollectResults. A text that does not compile gives an empty list marked failed.
LuaCallResult RunLuaChunkLocked(lua_State* L, MutexHandle lock, const std::string& text);

} // namespace orx
