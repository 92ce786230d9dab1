#pragma once

#include <cstddef>
#include <string>

#include <cryptopp/integer.h>
#include <lua.hpp>

// Big integers cross the Lua boundary of the crypto library as hexadecimal texts.

namespace orx::crypto
{

// The value of a hexadecimal text: read up to its first zero byte, hexadecimal digits of either case accumulate and
// every other character is skipped; a leading minus makes it negative and a "0x" prefix is harmless. Unreadable
// text gives 0.
CryptoPP::Integer ReadHexInteger(const char* text);

// Upper-case digits, most significant first, without leading zeros; zero is "0". Every digit is written, however
// long the value. A negative value is its magnitude after a minus sign, so that ReadHexInteger reads it back.
std::string HexText(const CryptoPP::Integer& value);

// The value's big-endian unsigned encoding in exactly `size` bytes: zeros in front of a short value, only the
// low-order bytes of a long one.
std::string EncodeBytes(const CryptoPP::Integer& value, std::size_t size);

// Argument `index` as a string (numbers are converted), or null for any other type.
const char* ArgumentText(lua_State* L, int index, std::size_t* size = nullptr);

// Pushes HexText(value).
void PushHex(lua_State* L, const CryptoPP::Integer& value);

} // namespace orx::crypto
