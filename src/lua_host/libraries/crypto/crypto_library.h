#pragma once

#include <lua.hpp>

namespace orx
{

// The crypto library: hashing, block ciphers, big-integer arithmetic, prime generation and DSA signatures for the
// scripts. Big integers are hexadecimal texts (hex_integer.h). Wrong argument counts or types give no value or a
// result code (-1 too few arguments, -2 too many, -3 missing, empty or of the wrong type, 1 cipher data not whole
// blocks, 3 key generation or validation failed, 4 out of memory, 5 signature does not verify, 6 signing failed,
// 7 key bytes unreadable); a failure inside the cryptographic code (a key length the cipher refuses, a zero
// divisor or modulus) is a Lua error. Randomness comes from the operating system, drawn afresh by each call, so
// states share no generator state.
// Registers the global `crypto` and package.loaded.crypto; returns the table.
int OpenCryptoLibrary(lua_State* L);

} // namespace orx
