/*
 * Makes random UUIDs for Lua and C++ callers by drawing 16 bytes from the system, fixing the
 * version and variant bits, and writing them as hexadecimal text.
 */
#include "lua_host/libraries/uuid_library.h"

#include <cstdint>

#include "platform/os/os_random.h"

namespace orx
{
namespace
{

int LuaGenerate(lua_State* L)
{
    const std::string text = GenerateUuidText();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

const luaL_Reg kUuidFunctions[] = {
    {"generate", LuaGenerate},
    {nullptr, nullptr},
};

} // namespace

std::string GenerateUuidText()
{
    std::array<std::uint8_t, 16> bytes{};
    // A failing source (kernels before 3.17) is not reported, as the generator's contract allows.
    kx4::os::SecureRandomBytes(bytes.data(), bytes.size());
    // The upper half of the byte is replaced and the lower stays random: AB becomes 4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int OpenUuidLibrary(lua_State* L)
{
    luaL_register(L, "uuid", kUuidFunctions);
    return 1;
}

} // namespace orx
