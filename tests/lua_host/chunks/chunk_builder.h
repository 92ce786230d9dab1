#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Writes chunk bytes by hand, in either byte order, independently of the host's own writer: tests build chunks
// with it that the writer never makes (big-endian, malformed, deeply nested).

namespace lua_host_test
{

class ChunkBuilder
{
public:
    explicit ChunkBuilder(bool bigEndian, unsigned char byteOrderByte) : big_(bigEndian)
    {
        bytes_ = std::string("\x1bLua\x51\x00", 6);
        bytes_ += static_cast<char>(byteOrderByte);
        bytes_ += std::string("\x04\x04\x04\x08\x00", 5);
    }
    explicit ChunkBuilder(bool bigEndian) : ChunkBuilder(bigEndian, bigEndian ? 0 : 1) {}

    ChunkBuilder& byte(unsigned value)
    {
        bytes_ += static_cast<char>(value);
        return *this;
    }
    ChunkBuilder& integer(std::int32_t value) { return word(static_cast<std::uint32_t>(value), 4); }
    ChunkBuilder& instruction(std::uint32_t value) { return word(value, 4); }
    ChunkBuilder& number(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return word(bits, 8);
    }
    // A string with its terminating zero; absent for std::nullopt-like use: call absent().
    ChunkBuilder& string(const std::string& text)
    {
        word(static_cast<std::uint32_t>(text.size() + 1), 4);
        bytes_ += text;
        bytes_ += '\0';
        return *this;
    }
    ChunkBuilder& absent() { return word(0, 4); }

    // Lua 5.1 instruction fields.
    static std::uint32_t ABC(unsigned op, unsigned a, unsigned b, unsigned c)
    {
        return op | (a << 6) | (c << 14) | (b << 23);
    }
    static std::uint32_t ABx(unsigned op, unsigned a, unsigned bx) { return op | (a << 6) | (bx << 14); }

    const std::string& bytes() const { return bytes_; }

private:
    ChunkBuilder& word(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            const int shift = big_ ? 8 * (size - 1 - i) : 8 * i;
            bytes_ += static_cast<char>((value >> shift) & 0xFF);
        }
        return *this;
    }

    bool big_;
    std::string bytes_;
};

// Lua 5.1 opcodes used by the hand-made chunks.
constexpr unsigned kOpLoadK = 1;
constexpr unsigned kOpClosure = 36;
constexpr unsigned kOpReturn = 30;

// A main function returning its four constants: "hi", 2.5, a boolean stored as the byte 2, and nil.
inline std::string FourConstantsChunk(bool bigEndian, unsigned char byteOrderByte)
{
    ChunkBuilder b(bigEndian, byteOrderByte);
    b.string("=hand").integer(0).integer(0).byte(0).byte(0).byte(2).byte(4);
    b.integer(5);
    for (unsigned k = 0; k < 4; ++k)
        b.instruction(ChunkBuilder::ABx(kOpLoadK, k, k));
    b.instruction(ChunkBuilder::ABC(kOpReturn, 0, 5, 0));
    b.integer(4);
    b.byte(4).string("hi");
    b.byte(3).number(2.5);
    b.byte(1).byte(2);
    b.byte(0);
    b.integer(0);                                                        // functions
    b.integer(5).integer(1).integer(1).integer(1).integer(1).integer(1); // lines
    b.integer(0).integer(0);                                             // locals, upvalues
    return b.bytes();
}

} // namespace lua_host_test
