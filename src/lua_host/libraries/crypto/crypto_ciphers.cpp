// The block ciphers of the crypto library, Serpent and AES, under one calling convention:
//   crypto.xxxEncrypt(keyHex, keyLength, data [, strip]) -> processed data, or nil and a result code
// -1 fewer than three arguments, -2 more than four, -3 an empty key text, a key length of 0 or empty data, 1 data
// that are not whole 16-byte blocks. A key length the cipher does not take is a Lua error.
//
// Legacy: every block is processed on its own (electronic code book: no chaining, no initialisation vector, so
// equal plain blocks give equal cipher blocks), and the strip flag removes trailing zero bytes from the result
// (which loses plain text that really ends in zeros). Both stay only because stored data rely on them; they must
// not be used for new data.

#include <cmath>

#include <type_traits>

#include <cryptopp/aes.h>
#include <cryptopp/serpent.h>

#include "lua_host/libraries/crypto/crypto_functions.h"
#include "lua_host/libraries/crypto/hex_integer.h"

namespace orx::crypto
{
namespace
{

constexpr std::size_t kBlockSize = 16;

// Serpent takes keys of 1 to 32 bytes: its key schedule pads a short key itself. Crypto++'s checked key setter
// accepts only 16, 24 or 32, so the key is handed to the schedule directly once its length has been checked here.
struct SerpentCipher
{
    static constexpr const char* kName = "Serpent";
    template <bool encrypt>
    using Block = std::conditional_t<encrypt, CryptoPP::Serpent::Encryption, CryptoPP::Serpent::Decryption>;

    static bool ValidKeyLength(lua_Number length) { return length >= 1 && length <= 32; }
    template <class B>
    static void SetKey(B& block, const std::string& key)
    {
        block.UncheckedSetKey(reinterpret_cast<const CryptoPP::byte*>(key.data()), static_cast<unsigned>(key.size()),
                              CryptoPP::g_nullNameValuePairs);
    }
};

struct AesCipher
{
    static constexpr const char* kName = "AES";
    template <bool encrypt>
    using Block = std::conditional_t<encrypt, CryptoPP::AES::Encryption, CryptoPP::AES::Decryption>;

    static bool ValidKeyLength(lua_Number length) { return length == 16 || length == 24 || length == 32; }
    template <class B>
    static void SetKey(B& block, const std::string& key)
    {
        block.SetKey(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
    }
};

int RefuseCipher(lua_State* L, int code)
{
    lua_pushnil(L);
    lua_pushinteger(L, code);
    return 2;
}

// The key length argument as an integer (numeric text counts, as with Lua's own conversion); anything else is 0.
lua_Number KeyLength(lua_State* L)
{
    const lua_Number length = std::trunc(lua_tonumber(L, 2));
    return std::isnan(length) ? 0 : length;
}

template <class Cipher, bool encrypt>
int ProcessBlocks(lua_State* L)
{
    const int arguments = lua_gettop(L);
    if (arguments < 3)
        return RefuseCipher(L, -1);
    if (arguments > 4)
        return RefuseCipher(L, -2);

    std::size_t dataSize = 0;
    const char* keyText = ArgumentText(L, 1);
    const lua_Number keyLength = KeyLength(L);
    const char* data = ArgumentText(L, 3, &dataSize);
    if (keyText == nullptr || keyText[0] == '\0' || keyLength == 0 || data == nullptr || dataSize == 0)
        return RefuseCipher(L, -3);
    const bool strip = lua_toboolean(L, 4) != 0;

    return RunGuarded(L, [&] {
        // Checked before the key is made, so an absurd length is refused rather than allocated.
        if (!Cipher::ValidKeyLength(keyLength))
            throw CryptoPP::InvalidKeyLength(Cipher::kName, keyLength < 0 ? 0 : static_cast<std::size_t>(keyLength));
        const std::string key = EncodeBytes(ReadHexInteger(keyText), static_cast<std::size_t>(keyLength));
        if (dataSize % kBlockSize != 0)
            return RefuseCipher(L, 1);

        typename Cipher::template Block<encrypt> block;
        Cipher::SetKey(block, key);
        std::string processed(data, dataSize);
        auto* bytes = reinterpret_cast<CryptoPP::byte*>(processed.data());
        for (std::size_t at = 0; at < processed.size(); at += kBlockSize)
            block.ProcessBlock(bytes + at);

        if (strip)
            processed.erase(processed.find_last_not_of('\0') + 1);
        lua_pushlstring(L, processed.data(), processed.size());
        return 1;
    });
}

} // namespace

int SerpentEncrypt(lua_State* L)
{
    return ProcessBlocks<SerpentCipher, true>(L);
}

int SerpentDecrypt(lua_State* L)
{
    return ProcessBlocks<SerpentCipher, false>(L);
}

int AesEncrypt(lua_State* L)
{
    return ProcessBlocks<AesCipher, true>(L);
}

int AesDecrypt(lua_State* L)
{
    return ProcessBlocks<AesCipher, false>(L);
}

} // namespace orx::crypto
