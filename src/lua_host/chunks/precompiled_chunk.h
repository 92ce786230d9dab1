#pragma once

#include <cstddef>

#include <lua.hpp>

// The system's own precompiled chunk format: Lua 5.1's layout with string lengths always stored in 4 bytes (the
// header says so), readable in either byte order. Lua's own loader and dumper use the platform's size_t width,
// which differs between platforms; chunks are translated to and from it here, through the public API only.
//
// Header (12 bytes): 1B 4C 75 61, version 0x51, format 0, byte order (1 little-endian), int size 4, string-length
// size 4, instruction size 4, number size 8, integral flag 0.

namespace orx
{

// Reads a chunk in the system's format and pushes its main function. Returns 0, or LUA_ERRSYNTAX with the message
// "<name>: <fault> in precompiled chunk" pushed, the fault being one of "unexpected end", "bad header",
// "bad integer", "bad constant", "bad code" or "code too deep". The name in messages is the chunk name without a
// leading '@' or '='; a name starting with ESC (a chunk named after itself) reads "binary string".
int LoadPrecompiledChunk(lua_State* L, const char* data, std::size_t size, const char* chunkname);

// The same, with the bytes drawn from a reader (any error the reader raises passes through).
int LoadPrecompiledChunk(lua_State* L, lua_Reader reader, void* readerData, const char* chunkname);

// Writes the Lua function on top of the stack in the system's format through `writer`: the header in one call,
// then each value in a call of its own, the instructions and the line information of each function as one block.
// With `strip`, source names, line information, local variables and upvalue names are left out. Returns the
// first non-zero status of the writer, 1 when the value is not a Lua function, or 0.
int DumpPrecompiledChunk(lua_State* L, lua_Writer writer, void* writerData, bool strip);

} // namespace orx
