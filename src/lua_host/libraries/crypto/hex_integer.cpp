/*
 * Carries values between Lua arguments, hexadecimal texts, Crypto++ integers and fixed-size byte
 * strings. Operands come in through ArgumentText and ReadHexInteger, and results leave through
 * PushHex, which relies on HexText.
 */
#include "lua_host/libraries/crypto/hex_integer.h"

#include <cstring>

#include <cryptopp/misc.h>

namespace orx::crypto
{

CryptoPP::Integer ReadHexInteger(const char* text)
{
    // The suffix "h" tells the Integer text constructor that the radix is 16.
    const std::string withRadix = std::string(text, std::strlen(text)) + "h";
    try
    {
        return CryptoPP::Integer(withRadix.c_str());
    }
    catch (const CryptoPP::Exception&)
    {
        return CryptoPP::Integer::Zero();
    }
}

std::string HexText(const CryptoPP::Integer& value)
{
    if (value.IsZero())
        return "0";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const CryptoPP::Integer magnitude = value.AbsoluteValue();
    std::string text;
    text.reserve(magnitude.ByteCount() * 2 + 1);
    if (value.IsNegative())
        text += '-';
    // GetByte(0) is the least significant byte, so counting down writes the highest digits first.
    for (std::size_t byte = magnitude.ByteCount(); byte-- > 0;)
    {
        const unsigned bits = magnitude.GetByte(byte);
        text += kDigits[bits >> 4];
        text += kDigits[bits & 0x0F];
    }
    // Whole bytes leave at most one leading zero: 0xABC gives "0ABC", then "ABC". With a minus
    // sign that digit sits at index 1.
    const std::size_t firstDigit = value.IsNegative() ? 1 : 0;
    if (text[firstDigit] == '0')
        text.erase(firstDigit, 1);
    return text;
}

std::string EncodeBytes(const CryptoPP::Integer& value, std::size_t size)
{
    std::string bytes(size, '\0');
    if (size > 0)
        value.Encode(reinterpret_cast<CryptoPP::byte*>(bytes.data()), size, CryptoPP::Integer::UNSIGNED);
    return bytes;
}

const char* ArgumentText(lua_State* L, int index, std::size_t* size)
{
    if (!lua_isstring(L, index))
        return nullptr;
    // A number is converted in its stack slot, and the pointer holds only while that string stays
    // reachable, so callers keep the argument on the stack.
    return lua_tolstring(L, index, size);
}

void PushHex(lua_State* L, const CryptoPP::Integer& value)
{
    const std::string text = HexText(value);
    lua_pushlstring(L, text.data(), text.size());
}

} // namespace orx::crypto
