#pragma once

#include <cstddef>

#include <lua.hpp>

namespace orx
{

// The zlib library: one-shot compression of byte strings for the scripts.
//   zlib.compress(data [, gzip])        deflate at level 9 into a zlib stream, or a gzip stream when gzip is true
//   zlib.decompress(data [, maxSize])   inflate a zlib or gzip stream (the header decides) up to its end; bytes
//                                       after the end are ignored
// Empty input gives an empty string both ways. Errors are Lua errors: "zlib initialization error %d",
// "zlib deflate error %d", "zlib inflate error %d" with zlib's result code (corrupt data -3, a stream cut short -5),
// and "zlib inflate error: output larger than %d bytes" when the output would pass maxSize.
// Registers the global `zlib` and package.loaded.zlib; returns the table.
int OpenZlibLibrary(lua_State* L);

// The output limit of zlib.decompress when the script names none, so a small input cannot inflate without bound.
inline constexpr std::size_t kDefaultInflateLimit = std::size_t{256} << 20;

} // namespace orx
