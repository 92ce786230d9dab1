#pragma once

#include <stdexcept>
#include <string>

struct lua_State;

namespace LuaIntf
{

// A Lua error seen from native code; what() is the text of the Lua error value.
// Bound functions turn it, like any std::exception, back into a Lua error with the same text.
class LuaException : public std::runtime_error
{
public:
    explicit LuaException(const std::string& message);

    // Takes the error value from the top of the stack and pops it. Strings and numbers give their text,
    // other values "(error object is a <type> value)".
    static LuaException popFrom(lua_State* L);
};

// A Lua value that does not convert to the native type asked for. index() is the stack slot it was read from;
// when this happens while a bound function reads its arguments, the error names the function and the argument.
class LuaTypeError : public LuaException
{
public:
    LuaTypeError(int index, const std::string& message);

    int index() const noexcept { return index_; }

    // "<expected> expected, got <type of the value at index>", the Lua auxiliary library's wording.
    static LuaTypeError expected(lua_State* L, int index, const char* expected);

private:
    int index_;
};

} // namespace LuaIntf
