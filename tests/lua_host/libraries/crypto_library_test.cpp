/*
 * Checks the crypto functions by calling them from Lua and comparing their results as text. Table
 * cases go through expectAll, which wraps the expression in show, so the number of results is
 * checked along with their values. Longer scenarios set globals with run and read them back with
 * eval, so those calls must keep their order. Big integers and cipher keys travel as hexadecimal
 * text, while cipher data, signatures and DSA keys are raw byte strings. Missing or wrongly typed
 * arguments usually give no result or a code, whereas failures inside the arithmetic are raised as
 * Lua errors.
 */
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

// A host state with `show(...)`: the result count, then each result's tostring, separated by spaces.
class CryptoLibraryTest : public HostStateTest
{
protected:
    CryptoLibraryTest()
    {
        // select('#') counts nils too, so a call returning nil and -1 shows as '2 nil -1'. The
        // parts hold text instead of the values themselves, because table.concat fails on a nil.
        run("function show(...)\n"
            "  local parts = { select('#', ...) }\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  return table.concat(parts, ' ')\n"
            "end");
    }

    // The expression is the sole argument of show, so none of its results is dropped: an expected
    // '0' means the call returned nothing, which is not the same as '1 nil'.
    void expectAll(const std::vector<std::pair<std::string, std::string>>& cases)
    {
        for (const auto& [expression, expected] : cases)
            EXPECT_EQ(eval("show(" + expression + ")"), expected) << expression;
    }
};

TEST_F(CryptoLibraryTest, Sha1DigestsOfBytesAndOfHexadecimalValues)
{
    // Empty, missing, extra or non-text arguments give no result instead of an error. hexSHA takes
    // its digit pairs from the right, so an odd digit at the front is left out of the digest.
    expectAll({
        {"crypto.sha('abc')", "1 A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"crypto.sha(123)", "1 40BD001563085FC35165329EA1FF5C5ECBDBBEEF"}, // the number's text
        {"crypto.sha('')", "0"},
        {"crypto.sha()", "0"},
        {"crypto.sha('abc', 'abc')", "0"},
        {"crypto.sha({})", "0"},
        {"crypto.hexSHA('0a0B0c')", "1 BE99D8769B726224B8042344B400AE2F5DF5680E"}, // three bytes
        {"crypto.hexSHA('00ABCD')", "1 0859B060714DFD85B1B02FA7233BCF2063A66D54"}, // a leading zero byte counts
        {"crypto.hexSHA('A0B0C')", "1 B59669DC07B9B6A32E0E4F36D6BD39B0F5250D61"},  // two pairs: the low bytes 0B 0C
        {"crypto.hexSHA('7')", "1 DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},      // no whole pair: the empty input
        {"crypto.hexSHA('')", "0"},
    });
    // Zero bytes are data like any other.
    EXPECT_EQ(eval("crypto.sha('a\\0b') ~= crypto.sha('a')"), "true");
}

TEST_F(CryptoLibraryTest, BigIntegerArithmeticMatchesIndependentlyComputedValues)
{
    // Expected values computed with Python's integers.
    const std::string a = "'123456789abcdef0FEDCBA98765432100F1E2D3C4B5A6978'";
    // The operands carry their own Lua quotes, so they can be pasted straight into a call.
    const std::string b = "'FEDCBA9876543210123456789ABCDEF'";
    // Being prime, this modulus gives an inverse to any value it does not divide, as the
    // inverseMod case needs.
    const std::string p = "'7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF'"; // 2^127 - 1
    // Results are upper case without leading zeros, whatever the case of the input. 2468 and 10
    // are hexadecimal and share the factor 8, so no inverse exists and the answer is the text 0,
    // not an empty result. The expMod case reduces its base first because the base must be below
    // the modulus. intToHex drops the fraction towards zero, then keeps 32 bits: -2.5 becomes -2
    // and so FFFFFFFE, and 2^32 + 5 becomes 5.
    expectAll({
        {"crypto.plus('ff', '1')", "1 100"},
        {"crypto.plus('0', '0')", "1 0"},
        {"crypto.plus(" + a + ", " + b + ")", "1 123456789ABCDEF10ECA8641FDB97531104172A3D5063767"},
        {"crypto.minus(" + a + ", " + b + ")", "1 123456789ABCDEF0EEEEEEEEEEEEEEEF0DFAE7D4C1AE9B89"},
        {"crypto.times(" + a + ", " + b + ")",
         "1 121FA00AD77D74232273B07252EBD6A9A5FB0F490EC6D8BBBF2D8F6D4FBF446563502BF6B058F08"},
        {"crypto.dividedBy(" + a + ", " + b + ")", "1 1249249249249238E"},
        {"crypto.modulo(" + a + ", " + b + ")", "1 B0D7DA4A7173E445BD62BEF69BF81E6"},
        {"crypto.inverseMod(" + a + ", " + p + ")", "1 340287C7E24AED445A3800599547A1DA"},
        {"crypto.inverseMod('2468', '10')", "1 0"}, // no inverse
        {"crypto.expMod(crypto.modulo(" + a + ", " + p + "), " + b + ", " + p + ")",
         "1 32684B62A8E5677A302B2817D2E988FE"},
        {"crypto.expMod('5', '3', '5')", "0"}, // the base must be below the modulus
        {"crypto.expMod('', '3', '5')", "0"},
        {"crypto.expMod('2', '3')", "0"},
        {"crypto.plus('1')", "0"},
        {"crypto.plus('1', '')", "0"},
        {"crypto.times('1', '2', '3')", "0"},
        // Reading: other characters are skipped, a 0x prefix is harmless, numbers are their text.
        {"crypto.plus('0x1F', '0')", "1 1F"},
        {"crypto.plus('ab zz-cd', '0')", "1 ABCD"},
        {"crypto.plus('xyz', '0')", "1 0"},
        {"crypto.plus(10, 0)", "1 10"},
        {"crypto.plus('12\\0ff', '0')", "1 12"}, // read up to the first zero byte
        {"crypto.minus('1', '2')", "1 -1"},
        {"crypto.plus(crypto.minus('1', '2'), '3')", "1 2"},
        {"crypto.intToHex(-1)", "1 FFFFFFFF"},
        {"crypto.intToHex(255)", "1 FF"},
        {"crypto.intToHex(0)", "1 0"},
        {"crypto.intToHex(3.9)", "1 3"},
        {"crypto.intToHex(-2.5)", "1 FFFFFFFE"},
        {"crypto.intToHex(2^32 + 5)", "1 5"},
        {"crypto.intToHex(1/0)", "1 0"},
        {"crypto.intToHex('5')", "0"},
        {"crypto.intToHex(1, 2)", "0"},
    });
}

TEST_F(CryptoLibraryTest, LongValuesAreWrittenWhole)
{
    // x is 16^300 - 1, so the product is y * 16^300 - y: the upper 300 digits are y - 1, beginning
    // EEEE, and the lower 300 are 16^300 - y, which is 11...12. Both ends are therefore known
    // without computing the whole.
    run("x = string.rep('F', 300); y = string.rep('E', 300); product = crypto.times(x, y)");
    EXPECT_EQ(eval("#product"), "600");
    EXPECT_EQ(eval("product:sub(1, 4) .. product:sub(-4)"), "EEEE1112");
    EXPECT_EQ(eval("crypto.dividedBy(product, y) == x"), "true");
}

TEST_F(CryptoLibraryTest, FailuresInsideTheArithmeticAreLuaErrors)
{
    // The base -1 is below the modulus 0, so this expMod call gets past the base check that
    // returns nothing and reaches the arithmetic.
    for (const char* call : {"crypto.dividedBy('5', '0')", "crypto.modulo('5', '0')", "crypto.expMod('-1', '2', '0')",
                             "crypto.aesEncrypt('01', 15, string.rep('x', 16))",
                             "crypto.serpentEncrypt('01', 33, string.rep('x', 16))",
                             "crypto.aesEncrypt('01', -16, string.rep('x', 16))",
                             "crypto.aesEncrypt('01', 1e300, string.rep('x', 16))"})
    {
        // The call sits in a function so that it runs inside pcall; a raised error then shows as
        // two results, false and the message. Only that beginning is compared, as the messages
        // differ.
        const std::string result = eval(std::string("show(pcall(function() return ") + call + " end))");
        EXPECT_EQ(result.rfind("2 false ", 0), 0u) << call << ": " << result;
    }
    EXPECT_EQ(eval("select(2, pcall(crypto.aesEncrypt, '01', 15, string.rep('x', 16)))"),
              "AES: 15 is not a valid key length");
}

TEST_F(CryptoLibraryTest, AesMatchesThePublishedVectorInBothDirections)
{
    // The helpers turn raw bytes into hexadecimal text and back. The brackets around gsub drop its
    // second result, the replacement count, which would otherwise be returned as well.
    run("key = '000102030405060708090A0B0C0D0E0F'\n"
        "function hex(s) return (s:gsub('.', function(c) return string.format('%02X', c:byte()) end)) end\n"
        "function bytes(h) return (h:gsub('..', function(x) return string.char(tonumber(x, 16)) end)) end\n"
        "plain = bytes('00112233445566778899AABBCCDDEEFF')");
    EXPECT_EQ(eval("hex(crypto.aesEncrypt(key, 16, plain))"), "69C4E0D86A7B0430D8CDB78070B4C55A");
    EXPECT_EQ(eval("crypto.aesDecrypt(key, 16, bytes('69C4E0D86A7B0430D8CDB78070B4C55A')) == plain"), "true");
    // A short key text fills the key length with leading zero bytes: 'F' is fifteen zeros and 0F.
    EXPECT_EQ(eval("crypto.aesEncrypt('F', 16, plain) == crypto.aesEncrypt('000000000000000000000000000000F', 16, "
                   "plain)"),
              "true");
}

TEST_F(CryptoLibraryTest, CiphersWorkBlockByBlockAndFollowTheCallConvention)
{
    // The first and third blocks are equal and the second differs, which is what lets the checks
    // below tell whether blocks influence each other.
    run("data = string.rep('A', 16) .. string.rep('B', 16) .. string.rep('A', 16)");
    for (const char* cipher : {"aes", "serpent"})
    {
        const std::string encrypt = std::string("crypto.") + cipher + "Encrypt";
        const std::string decrypt = std::string("crypto.") + cipher + "Decrypt";
        run("sealed = " + encrypt + "('C0FFEE', 32, data)");
        // Nothing is added to the data: three blocks of 16 bytes stay 48 bytes long.
        EXPECT_EQ(eval("#sealed"), "48") << cipher;
        // Equal plain blocks give equal sealed blocks, so each block is enciphered on its own,
        // with no chaining or position mixed in.
        EXPECT_EQ(eval("sealed ~= data and sealed:sub(1, 16) == sealed:sub(33, 48) and sealed:sub(1, 16) ~= "
                       "sealed:sub(17, 32)"),
                  "true")
            << cipher;
        EXPECT_EQ(eval(decrypt + "('C0FFEE', 32, sealed) == data"), "true") << cipher;
        // A wrong key is not reported: decryption still returns bytes, just not the original ones.
        EXPECT_EQ(eval(decrypt + "('C0FFEF', 32, sealed) == data"), "false") << cipher;
        // The strip flag removes the zero bytes the plain text was padded with.
        run("padded = " + encrypt + "('C0FFEE', 24, 'hello' .. string.rep('\\0', 11))");
        // 'hello' and eleven zero bytes make one block of 16; with the flag 5 bytes come back,
        // without it the whole 16.
        EXPECT_EQ(eval(decrypt + "('C0FFEE', 24, padded, true)"), "hello") << cipher;
        EXPECT_EQ(eval("#" + decrypt + "('C0FFEE', 24, padded, false)"), "16") << cipher;
        // A plain text made only of zero bytes is stripped down to an empty string, not to nil.
        EXPECT_EQ(eval("#" + decrypt + "('C0FFEE', 24, " + encrypt + "('C0FFEE', 24, string.rep('\\0', 16)), true)"),
                  "0")
            << cipher;
        // Failures give nil and a code: -1 for too few arguments, -2 for too many, -3 for an
        // empty, zero or wrongly typed one, and 1 for data that is not a whole number of 16-byte
        // blocks. A key length of 0 is caught here, while 15 for AES raises an error.
        expectAll({
            {encrypt + "('01', 16)", "2 nil -1"},
            {encrypt + "('01', 16, data, true, 1)", "2 nil -2"},
            {encrypt + "('', 16, data)", "2 nil -3"},
            {encrypt + "('01', 0, data)", "2 nil -3"},
            {encrypt + "('01', 'x', data)", "2 nil -3"},
            {encrypt + "('01', 16, '')", "2 nil -3"},
            {encrypt + "('01', 16, {})", "2 nil -3"},
            {encrypt + "('01', 16, string.rep('x', 15))", "2 nil 1"},
            {encrypt + "('01', 16, string.rep('x', 17))", "2 nil 1"},
        });
    }
    // Serpent takes any key length from 1 to 32 bytes; a short key is not the same as its zero-extended form.
    for (const char* length : {"1", "5", "17", "31"})
        EXPECT_EQ(eval(std::string("crypto.serpentDecrypt('AB', ") + length + ", crypto.serpentEncrypt('AB', " +
                       length + ", data)) == data"),
                  "true")
            << length;
    EXPECT_EQ(eval("crypto.serpentEncrypt('AB', 1, data) ~= crypto.serpentEncrypt('AB', 16, data)"), "true");
}

TEST_F(CryptoLibraryTest, RandomIntegersHaveTheAskedSize)
{
    EXPECT_EQ(eval("crypto.random(0)"), "0");
    // With one bit per draw, 200 fair draws miss one of the two values with a chance of only
    // 2^-199.
    run("seen = {}; for i = 1, 200 do seen[crypto.random(1)] = true end");
    EXPECT_EQ(eval("seen['0'] and seen['1'] and #crypto.random(1)"), "1");
    // At most the asked number of bits; 2048 bits when the count is out of range or not the one argument.
    run("longest = {}\n"
        "for _, args in ipairs({ {8}, {-5}, {4096}, {}, {'8'}, {8, 8} }) do\n"
        "  local most = 0\n"
        "  for i = 1, 40 do most = math.max(most, #crypto.random(unpack(args))) end\n"
        "  longest[#longest + 1] = most\n"
        "end");
    // Four bits make one digit, so 8 bits give at most 2 digits and 2048 bits at most 512. A
    // single draw may be shorter because leading zeros are not written, hence the longest of 40
    // draws.
    EXPECT_EQ(eval("table.concat(longest, ' ')"), "2 512 512 512 512 512");
    EXPECT_NE(eval("crypto.random()"), eval("crypto.random()"));
}

TEST_F(CryptoLibraryTest, GeneratedPrimesComeWithTheirSubgroupPrime)
{
    // p has the asked size and is prime, so is q = (p - delta) / 2; checked by trial (the numbers are small).
    run("function isPrime(n) if n < 2 then return false end; for d = 2, math.floor(math.sqrt(n)) do "
        "if n % d == 0 then return false end end; return true end\n"
        "function bitLength(n) local b = 0; while n >= 1 do n = math.floor(n / 2); b = b + 1 end; return b end\n"
        "function check(bits, sign)\n"
        "  local p, g = crypto.generatePrime(bits, sign)\n"
        "  local pn, gn = tonumber(p, 16), tonumber(g, 16)\n"
        "  local q = (pn - ((sign and sign < 0) and -1 or 1)) / 2\n"
        "  return table.concat({ bitLength(pn), tostring(isPrime(pn)), tostring(isPrime(q)),\n"
        "                        tostring(gn > 1 and gn < pn) }, ' ')\n"
        "end");
    // Only the sign of the second argument counts, so -7 acts as -1. With 6 bits and +1, p may be
    // 47, whose q is 23; with -1 it may be 37, whose q is 19.
    for (const auto& [bits, sign, expected] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"3", "1", "6 true true true"}, // below 7 bits: 6
             {"6", "-1", "6 true true true"},
             {"20", "1", "20 true true true"},
             {"21", "-7", "21 true true true"}})
        EXPECT_EQ(eval("check(" + bits + ", " + sign + ")"), expected) << bits << " " << sign;
    // For delta +1 the generator has order q.
    run("p, g = crypto.generatePrime(64); q = crypto.dividedBy(crypto.minus(p, '1'), '2')");
    // This is done with the library's own integers because a 64-bit prime is too large for a Lua
    // number to hold exactly.
    EXPECT_EQ(eval("crypto.expMod(g, q, p)"), "1");
    EXPECT_EQ(eval("#p"), "16");
    // Sixteen digits with a first digit of 8 or more mean the top bit is set, so p has exactly 64
    // bits.
    EXPECT_EQ(eval("tonumber(p:sub(1, 1), 16) >= 8"), "true");
}

TEST_F(CryptoLibraryTest, DsaSignaturesRoundTripAndRefuseWhatDoesNotMatch)
{
    // The argument to generateDSAKeys is optional: the second pair below is made without one.
    run("private, public = crypto.generateDSAKeys('ignored')\n"
        "signature = crypto.dsaSignMessage('preset body', private)");
    EXPECT_EQ(eval("type(private) .. type(public) .. #signature"), "stringstring40");
    // PKCS #8 and X.509 structures are DER sequences.
    EXPECT_EQ(eval("private:byte(1) .. ' ' .. public:byte(1)"), "48 48");
    // A match gives true alone. Code 5 means the signature does not fit the message and key, and 7
    // that the key cannot serve, be it the wrong half of the pair or no key at all; negative codes
    // follow the cipher convention. The altered signature changes byte 40, the last one, modulo
    // 256 so that string.char stays in range.
    expectAll({
        {"crypto.dsaCheckSignature('preset body', signature, public)", "1 true"},
        {"crypto.dsaCheckSignature('preset bodY', signature, public)", "2 false 5"},
        {"crypto.dsaCheckSignature('preset body', signature:sub(1, 39) .. string.char((signature:byte(40) + 1) % 256), "
         "public)",
         "2 false 5"},
        {"crypto.dsaCheckSignature('preset body', signature:sub(1, 20), public)", "2 false 5"},
        {"crypto.dsaCheckSignature('preset body', signature, private)", "2 false 7"},
        {"crypto.dsaCheckSignature('preset body', signature, 'not a key')", "2 false 7"},
        {"crypto.dsaCheckSignature('preset body', signature)", "2 false -1"},
        {"crypto.dsaCheckSignature('preset body', signature, public, 1)", "2 false -2"},
        {"crypto.dsaCheckSignature('preset body', {}, public)", "2 false -3"},
        {"crypto.dsaSignMessage('preset body', public)", "2 nil 7"},
        {"crypto.dsaSignMessage('preset body')", "2 nil -1"},
        {"crypto.dsaSignMessage('preset body', private, 1, 2)", "2 nil -2"},
        {"crypto.dsaSignMessage(nil, private)", "2 nil -3"},
    });
    // The nonce comes from the key and the message: signing is repeatable, and another key's signature fails.
    EXPECT_EQ(eval("crypto.dsaSignMessage('preset body', private, 1234) == signature"), "true");
    EXPECT_EQ(eval("crypto.dsaSignMessage('other body', private) ~= signature"), "true");
    run("otherPrivate, otherPublic = crypto.generateDSAKeys()");
    // The other public key is well formed, so the answer is 5 for a mismatch, not 7.
    EXPECT_EQ(eval("show(crypto.dsaCheckSignature('preset body', signature, otherPublic))"), "2 false 5");
    EXPECT_EQ(eval("otherPublic ~= public"), "true");
}

} // namespace
} // namespace lua_host_test
