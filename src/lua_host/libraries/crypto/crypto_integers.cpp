// The big-integer functions of the crypto library: arithmetic on hexadecimal texts, random integers and primes.

#include <cmath>
#include <cstdint>

#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>

#include "lua_host/libraries/crypto/crypto_functions.h"
#include "lua_host/libraries/crypto/hex_integer.h"

namespace orx::crypto
{
namespace
{

using CryptoPP::Integer;

constexpr int kMaxRandomBits = 2048;
constexpr int kMaxPrimeBits = 2048;
constexpr int kMinPrimeBits = 6;

// The operands of a function that takes `count` hexadecimal texts, or false when the count differs or one is empty.
template <std::size_t N>
bool ReadOperands(lua_State* L, Integer (&operands)[N])
{
    if (lua_gettop(L) != static_cast<int>(N))
        return false;
    const char* texts[N];
    for (std::size_t i = 0; i < N; ++i)
    {
        texts[i] = ArgumentText(L, static_cast<int>(i) + 1);
        if (texts[i] == nullptr || texts[i][0] == '\0')
            return false;
    }
    for (std::size_t i = 0; i < N; ++i)
        operands[i] = ReadHexInteger(texts[i]);
    return true;
}

template <class Operation>
int BinaryOperation(lua_State* L, Operation operation)
{
    return RunGuarded(L, [&] {
        Integer operands[2];
        if (!ReadOperands(L, operands))
            return 0;
        PushHex(L, operation(operands[0], operands[1]));
        return 1;
    });
}

// A Lua number clamped into [low, high] before it becomes an int (NaN counts as `high`).
int ClampedInt(lua_Number value, int low, int high)
{
    if (!(value <= high))
        return high;
    if (value < low)
        return low;
    return static_cast<int>(value);
}

} // namespace

// crypto.expMod(base, exponent, modulus): nothing when the base is not below the modulus.
int ExpMod(lua_State* L)
{
    return RunGuarded(L, [&] {
        Integer operands[3];
        if (!ReadOperands(L, operands) || !(operands[0] < operands[2]))
            return 0;
        PushHex(L, a_exp_b_mod_c(operands[0], operands[1], operands[2]));
        return 1;
    });
}

// crypto.intToHex(number): the low 32 bits of the number's integer part.
int IntToHex(lua_State* L)
{
    if (lua_gettop(L) != 1 || lua_type(L, 1) != LUA_TNUMBER)
        return 0;
    const lua_Number whole = std::trunc(lua_tonumber(L, 1));
    std::uint32_t low = 0;
    if (std::isfinite(whole))
    {
        lua_Number wrapped = std::fmod(whole, 4294967296.0);
        if (wrapped < 0)
            wrapped += 4294967296.0;
        low = static_cast<std::uint32_t>(wrapped);
    }
    return RunGuarded(L, [&] {
        PushHex(L, Integer(Integer::POSITIVE, static_cast<CryptoPP::lword>(low)));
        return 1;
    });
}

// crypto.random([bits]): 0 to 2^bits - 1 from the operating system's random source; 2048 bits unless one count
// from 0 to 2048 is the only argument.
int Random(lua_State* L)
{
    int bits = kMaxRandomBits;
    if (lua_gettop(L) == 1 && lua_type(L, 1) == LUA_TNUMBER)
    {
        const lua_Number asked = lua_tonumber(L, 1);
        if (asked >= 0 && asked <= kMaxRandomBits)
            bits = static_cast<int>(asked);
    }
    return RunGuarded(L, [&] {
        CryptoPP::AutoSeededRandomPool random;
        PushHex(L, Integer(random, static_cast<std::size_t>(bits)));
        return 1;
    });
}

// crypto.generatePrime([bits [, sign]]): a prime p of exactly `bits` bits for which q = (p - delta) / 2 is prime
// too (delta -1 for a negative sign, else +1), and the generator the search picks for them.
int GeneratePrime(lua_State* L)
{
    int bits = kMaxPrimeBits;
    if (lua_type(L, 1) == LUA_TNUMBER)
    {
        const lua_Number asked = lua_tonumber(L, 1);
        bits = asked < 7 ? kMinPrimeBits : ClampedInt(asked, kMinPrimeBits, kMaxPrimeBits);
    }
    const int delta = lua_type(L, 2) == LUA_TNUMBER && lua_tonumber(L, 2) < 0 ? -1 : 1;
    return RunGuarded(L, [&] {
        CryptoPP::AutoSeededRandomPool random;
        CryptoPP::PrimeAndGenerator search;
        search.Generate(delta, random, static_cast<unsigned>(bits), static_cast<unsigned>(bits - 1));
        PushHex(L, search.Prime());
        PushHex(L, search.Generator());
        return 2;
    });
}

int Plus(lua_State* L)
{
    return BinaryOperation(L, [](const Integer& a, const Integer& b) { return a + b; });
}

int Minus(lua_State* L)
{
    return BinaryOperation(L, [](const Integer& a, const Integer& b) { return a - b; });
}

// crypto.inverseMod(a, m): "0" when a has no inverse modulo m.
int InverseMod(lua_State* L)
{
    return BinaryOperation(L, [](const Integer& a, const Integer& m) { return a.InverseMod(m); });
}

int Times(lua_State* L)
{
    return BinaryOperation(L, [](const Integer& a, const Integer& b) { return a * b; });
}

int DividedBy(lua_State* L)
{
    return BinaryOperation(L, [](const Integer& a, const Integer& b) { return a / b; });
}

int Modulo(lua_State* L)
{
    return BinaryOperation(L, [](const Integer& a, const Integer& b) { return a % b; });
}

} // namespace orx::crypto
