/*
 * Finds the engine's chunk inside a saved state without copying it: the result is an offset and a
 * length into the caller's bytes. ReadStoredState takes off the bypass marker, then picks the
 * format by the first four bytes; both VST2 forms end in FindBankChunk, and bytes that match no
 * known format pass whole as the chunk.
 */
#include "shells/vst3/stored_state.h"

#include <cstring>

namespace kx4::vst3
{
namespace
{

constexpr std::uint32_t FourCC(const char (&code)[5]) noexcept
{
    // Packed in the order ReadBigEndian uses, so tags compare directly: "CcnK" is 0x43636E4B.
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

std::uint32_t ReadBigEndian(const std::uint8_t* at) noexcept
{
    return (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
           (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]);
}

// Whether the 32-bit value at `offset` lies inside the data.
bool Has(std::size_t size, std::uint64_t offset) noexcept
{
    return offset + 4 <= size;
}

constexpr std::uint64_t kFxMagicOffset = 8;
constexpr std::uint64_t kFxVersionOffset = 20;
constexpr std::uint64_t kChunkSizeOffset = 156;
constexpr std::uint64_t kChunkOffset = 160;

} // namespace

StoredChunk FindBankChunk(const std::uint8_t* data, std::size_t size) noexcept
{
    StoredChunk chunk;
    // These 160 bytes cover the fixed fields read below, so the chunk's own length is what is left
    // to check.
    if (data == nullptr || size < kChunkOffset)
        return chunk;
    const std::uint32_t fxMagic = ReadBigEndian(data + kFxMagicOffset);
    if (fxMagic != FourCC("FBCh") && fxMagic != FourCC("FxBk"))
    {
        chunk.message = "Wrong fxMagic.\n";
        return chunk;
    }
    const std::uint32_t fxVersion = ReadBigEndian(data + kFxVersionOffset);
    if (fxVersion != 1 && fxVersion != 2)
    {
        chunk.message = "Wrong fxVersion.\n";
        return chunk;
    }
    const std::uint64_t length = ReadBigEndian(data + kChunkSizeOffset);
    // Bytes after the chunk are allowed: with 200 bytes in all, a length of 40 just fits and 41 is
    // refused.
    if (kChunkOffset + length > size)
        return chunk;
    chunk.accepted = true;
    chunk.offset = static_cast<std::size_t>(kChunkOffset);
    chunk.length = static_cast<std::size_t>(length);
    return chunk;
}

StateReading ReadStoredState(const std::uint8_t* data, std::size_t size) noexcept
{
    StateReading reading;
    if (data == nullptr)
        return reading;
    // Taken off before the format is looked at: 108 bytes that end in the marker are read as a
    // state of 100.
    if (size >= kBypassMarker.size() &&
        std::memcmp(data + size - kBypassMarker.size(), kBypassMarker.data(), kBypassMarker.size()) == 0)
    {
        reading.bypass = true;
        size -= kBypassMarker.size();
    }

    if (Has(size, 0) && ReadBigEndian(data) == FourCC("VstW"))
    {
        if (!Has(size, 8) || ReadBigEndian(data + 8) != 1)
            return reading;
        // A header length of 8 puts the bank at byte 16; FindBankChunk counts from there, so its
        // offset of 160 becomes 176 in the whole state.
        const std::uint64_t bankStart = 8 + static_cast<std::uint64_t>(ReadBigEndian(data + 4));
        if (bankStart >= size)
            return reading;
        reading.chunk = FindBankChunk(data + bankStart, size - static_cast<std::size_t>(bankStart));
        reading.chunk.offset += static_cast<std::size_t>(bankStart);
        return reading;
    }
    if (Has(size, 0) && ReadBigEndian(data) == FourCC("CcnK"))
    {
        reading.chunk = FindBankChunk(data, size);
        return reading;
    }
    if (size >= 4 && std::memcmp(data, "VST3", 4) == 0)
    {
        reading.chunk.message = "Loading vst2 preset in vst3 not supported.\n";
        return reading;
    }
    // An empty rest is accepted too: a state of just the marker gives bypass and a chunk of length
    // 0.
    reading.chunk.accepted = true;
    reading.chunk.offset = 0;
    reading.chunk.length = size;
    return reading;
}

} // namespace kx4::vst3
