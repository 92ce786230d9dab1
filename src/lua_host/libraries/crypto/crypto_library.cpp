/*
 * Binds the names scripts use to the crypto functions in one table. Registration is all that
 * happens here: afterwards Lua calls each function directly with its own stack.
 */
#include "lua_host/libraries/crypto/crypto_library.h"

#include "lua_host/libraries/crypto/crypto_functions.h"

namespace orx
{
namespace
{

// luaL_register stops at the row with the null name, so new functions go above it.
const luaL_Reg kCryptoFunctions[] = {
    {"sha", crypto::Sha},
    {"hexSHA", crypto::HexSha},
    {"expMod", crypto::ExpMod},
    {"serpentEncrypt", crypto::SerpentEncrypt},
    {"serpentDecrypt", crypto::SerpentDecrypt},
    {"aesEncrypt", crypto::AesEncrypt},
    {"aesDecrypt", crypto::AesDecrypt},
    {"intToHex", crypto::IntToHex},
    {"random", crypto::Random},
    {"generatePrime", crypto::GeneratePrime},
    {"plus", crypto::Plus},
    {"minus", crypto::Minus},
    {"inverseMod", crypto::InverseMod},
    {"times", crypto::Times},
    {"dividedBy", crypto::DividedBy},
    {"modulo", crypto::Modulo},
    {"generateDSAKeys", crypto::GenerateDsaKeys},
    {"dsaSignMessage", crypto::DsaSignMessage},
    {"dsaCheckSignature", crypto::DsaCheckSignature},
    {nullptr, nullptr},
};

} // namespace

int OpenCryptoLibrary(lua_State* L)
{
    // Leaves the library table on top of the stack, which is the one result returned.
    luaL_register(L, "crypto", kCryptoFunctions);
    return 1;
}

} // namespace orx
