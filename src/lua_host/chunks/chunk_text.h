#pragma once

#include <lua.hpp>

#include <cstddef>
#include <string>

// Small helpers that the chunk loaders and writers share.

namespace orx::chunk
{

/** The name a load message shows for a chunk: a file or given name without its '@' or '=' mark, "binary string"
    for a chunk named by its own bytes. */
inline const char* MessageName(const char* chunkname)
{
    if (chunkname == nullptr)
        return "?";
    if (*chunkname == '@' || *chunkname == '=')
        return chunkname + 1;
    if (*chunkname == '\x1b')
        return "binary string";
    return chunkname;
}

/** A lua_Writer that appends the dumped bytes to the std::string passed as its data. */
inline int AppendToString(lua_State*, const void* bytes, std::size_t size, void* data)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
    return 0;
}

} // namespace orx::chunk
