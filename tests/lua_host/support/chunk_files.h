#pragma once

#include <string>

#include <lua.hpp>

#include "lua_host/chunks/precompiled_chunk.h"

namespace lua_host_test
{

// Compiles Lua source into a chunk in the system's format, as an ".lbin" file holds it.
inline std::string Precompile(const std::string& source)
{
    lua_State* L = luaL_newstate();
    std::string chunk;
    if (luaL_loadbuffer(L, source.data(), source.size(), "=precompiled") == 0)
    {
        orx::DumpPrecompiledChunk(
            L,
            [](lua_State*, const void* bytes, std::size_t size, void* data) {
                static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
                return 0;
            },
            &chunk, false);
    }
    lua_close(L);
    return chunk;
}

} // namespace lua_host_test
