#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

namespace orx
{

/** Pushes the texts as a Lua array, their bytes as they are (a file's name need not be UTF-8). */
inline void PushStringList(lua_State* L, const std::vector<std::string>& texts)
{
    lua_createtable(L, static_cast<int>(texts.size()), 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        lua_pushlstring(L, texts[i].data(), texts[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

} // namespace orx
