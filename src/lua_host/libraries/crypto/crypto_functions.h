#pragma once

#include <exception>
#include <string>

#include <lua.hpp>

// The functions of the crypto library, one group per source file, and the guard that turns a failure inside the
// cryptographic code into a Lua error.

namespace orx::crypto
{

// crypto_hashes.cpp
int Sha(lua_State* L);
int HexSha(lua_State* L);

// crypto_integers.cpp
int ExpMod(lua_State* L);
int IntToHex(lua_State* L);
int Random(lua_State* L);
int GeneratePrime(lua_State* L);
int Plus(lua_State* L);
int Minus(lua_State* L);
int InverseMod(lua_State* L);
int Times(lua_State* L);
int DividedBy(lua_State* L);
int Modulo(lua_State* L);

// crypto_ciphers.cpp. Legacy: block by block without chaining (ECB) and an optional stripping of trailing zero
// bytes, kept for stored data; not to be used for new data.
int SerpentEncrypt(lua_State* L);
int SerpentDecrypt(lua_State* L);
int AesEncrypt(lua_State* L);
int AesDecrypt(lua_State* L);

// crypto_dsa.cpp
int GenerateDsaKeys(lua_State* L);
int DsaSignMessage(lua_State* L);
int DsaCheckSignature(lua_State* L);

// Runs body() and returns its result count; an exception from it becomes a Lua error with its message. Lua's own
// errors are not std::exceptions and pass through.
template <class Body>
int RunGuarded(lua_State* L, Body&& body)
{
    std::string message;
    try
    {
        return body();
    }
    catch (const std::exception& error)
    {
        message = error.what();
    }
    return luaL_error(L, "%s", message.c_str());
}

} // namespace orx::crypto
