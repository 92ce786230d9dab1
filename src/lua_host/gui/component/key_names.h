#pragma once

#include <string_view>

namespace orx
{

/** The names the scripts know keys by ("backspace", "pageUp", "numberPad7", "F12", ...), for the framework's
    key codes of those keys; null for any other code. */
const char* LuaKeyName(int keyCode);

/** The framework key code of a key the scripts name; 0 for an unknown name. */
int LuaKeyCode(std::string_view name);

} // namespace orx
