// crypto.sha and crypto.hexSHA: SHA-1 digests as 40 upper-case hexadecimal digits.

#include <cstring>

#include <cryptopp/sha.h>

#include "lua_host/libraries/crypto/crypto_functions.h"
#include "lua_host/libraries/crypto/hex_integer.h"

namespace orx::crypto
{
namespace
{

int PushSha1(lua_State* L, const std::string& bytes)
{
    CryptoPP::SHA1 hash;
    CryptoPP::byte digest[CryptoPP::SHA1::DIGESTSIZE];
    hash.CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char text[2 * CryptoPP::SHA1::DIGESTSIZE];
    for (unsigned i = 0; i < CryptoPP::SHA1::DIGESTSIZE; ++i)
    {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    lua_pushlstring(L, text, sizeof text);
    return 1;
}

} // namespace

// crypto.sha(data): the digest of the bytes; nothing for an empty text or another argument count.
int Sha(lua_State* L)
{
    std::size_t size = 0;
    const char* data = lua_gettop(L) == 1 ? ArgumentText(L, 1, &size) : nullptr;
    if (data == nullptr || size == 0)
        return 0;
    return RunGuarded(L, [&] { return PushSha1(L, std::string(data, size)); });
}

// crypto.hexSHA(text): the digest of the text's value in as many bytes as the text has whole pairs of characters.
int HexSha(lua_State* L)
{
    const char* text = lua_gettop(L) == 1 ? ArgumentText(L, 1) : nullptr;
    if (text == nullptr || text[0] == '\0')
        return 0;
    return RunGuarded(L, [&] { return PushSha1(L, EncodeBytes(ReadHexInteger(text), std::strlen(text) / 2)); });
}

} // namespace orx::crypto
