/*
 * Checks how ReadStoredState finds the engine's chunk and the bypass marker in a saved state. The
 * helpers write magics and big-endian fields at fixed offsets, so that one state can be built in
 * several container layouts and then bent out of shape. ChunkOf runs the reader and cuts out the
 * bytes it points at. The first test expects the same chunk with and without the marker, the
 * second expects refusals with or without a message, and the last covers a state that is nothing
 * but the marker.
 */
#include "shells/vst3/stored_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

using kx4::vst3::ReadStoredState;
using Bytes = std::vector<std::uint8_t>;

// Grows the buffer only if the field passes its end, so the same call can append a field or
// overwrite one in place, as the huge-header case does.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    // The highest byte goes first: i = 0 shifts by 24 and i = 3 by 0, so 12 is stored as 00 00 00
    // 0C.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void PutText(Bytes& bytes, std::size_t at, const std::string& text)
{
    if (bytes.size() < at + text.size())
        bytes.resize(at + text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// A VST2 bank as a host writes it, with `declared` as its chunk size and `chunk` as its data.
Bytes Bank(const char* fxMagic, std::uint32_t fxVersion, const std::string& chunk, std::uint32_t declared)
{
    // The size field at 156 ends at 160, where the chunk starts. Offsets not written below stay
    // zero, so the accepted cases also show that the reader does not need them.
    Bytes bank(160, 0);
    PutText(bank, 0, "CcnK");
    PutText(bank, 8, fxMagic);
    PutBigEndian(bank, 20, fxVersion);
    PutBigEndian(bank, 156, declared);
    PutText(bank, 160, chunk);
    return bank;
}

Bytes Bank(const char* fxMagic, std::uint32_t fxVersion, const std::string& chunk)
{
    return Bank(fxMagic, fxVersion, chunk, static_cast<std::uint32_t>(chunk.size()));
}

// A wrapped-plug-in state around a bank, with a header of `header` bytes after the version.
Bytes Wrapped(const Bytes& bank, std::uint32_t version = 1, std::uint32_t header = 12)
{
    Bytes state;
    PutText(state, 0, "VstW");
    PutBigEndian(state, 4, header);
    PutBigEndian(state, 8, version);
    // The header size counts from offset 8 and so includes the version's four bytes: with 12 the
    // bank starts at 20, with 4 it starts at 12, right after the version.
    state.resize(8 + header, 0);
    state.insert(state.end(), bank.begin(), bank.end());
    return state;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Gives a text for a refusal that no case uses as its chunk, so a refused state cannot pass for an
// accepted empty one.
std::string ChunkOf(const Bytes& state)
{
    const auto reading = ReadStoredState(state.data(), state.size());
    if (!reading.chunk.accepted)
        return "<refused>";
    return std::string(state.begin() + static_cast<std::ptrdiff_t>(reading.chunk.offset),
                       state.begin() + static_cast<std::ptrdiff_t>(reading.chunk.offset + reading.chunk.length));
}

Bytes WithMarker(Bytes state)
{
    PutText(state, state.size(), "--bypass");
    return state;
}

TEST(StoredState, FindsTheEngineChunkInEveryAcceptedFormat)
{
    struct Case
    {
        const char* what;
        Bytes state;
        std::string chunk;
    };
    const Case cases[] = {
        {"own chunk", Text("return {patch}"), "return {patch}"},
        {"fewer than four bytes", Text("ab"), "ab"},
        {"chunk bank v1", Bank("FBCh", 1, "bank chunk"), "bank chunk"},
        {"chunk bank v2", Bank("FBCh", 2, "bank chunk"), "bank chunk"},
        {"program bank whose size fits", Bank("FxBk", 1, "program data"), "program data"},
        {"empty chunk in a bank", Bank("FBCh", 1, ""), ""},
        {"wrapped bank", Wrapped(Bank("FBCh", 2, "wrapped chunk")), "wrapped chunk"},
        {"wrapped bank, no header beyond the version", Wrapped(Bank("FBCh", 1, "x"), 1, 4), "x"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ChunkOf(c.state), c.chunk) << c.what;
        // The same with the bypass marker: the marker is not part of the chunk.
        const Bytes marked = WithMarker(c.state);
        const auto reading = ReadStoredState(marked.data(), marked.size());
        EXPECT_TRUE(reading.bypass) << c.what;
        EXPECT_EQ(ChunkOf(marked), c.chunk) << c.what;
        EXPECT_FALSE(ReadStoredState(c.state.data(), c.state.size()).bypass) << c.what;
    }
}

TEST(StoredState, RefusesMalformedAndForeignStates)
{
    struct Case
    {
        const char* what;
        Bytes state;
        const char* message; // null: refused without a message
    };
    // The whole bank has 160 + 3 bytes; cut to 100, it lacks the size field at 156.
    Bytes truncatedHeader = Bank("FBCh", 1, "abc");
    truncatedHeader.resize(100);
    // A header size that would wrap a 32-bit sum and point back into the data.
    Bytes hugeHeader = Wrapped(Bank("FBCh", 1, "abc"));
    // Patched in after building, because 8 + 0xFFFFFFF8 is 0 in 32 bits and Wrapped itself would
    // resize its header away.
    PutBigEndian(hugeHeader, 4, 0xFFFFFFF8u);
    const Case cases[] = {
        {"single program file", Bank("FPCh", 1, "abc"), "Wrong fxMagic.\n"},
        {"unknown bank version", Bank("FBCh", 3, "abc"), "Wrong fxVersion.\n"},
        {"chunk size beyond the data", Bank("FBCh", 1, "abc", 4), nullptr},
        {"chunk size near 2^32", Bank("FBCh", 1, "abc", std::numeric_limits<std::uint32_t>::max()), nullptr},
        {"bank shorter than its header", truncatedHeader, nullptr},
        {"wrapped state of another version", Wrapped(Bank("FBCh", 1, "abc"), 2), nullptr},
        {"wrapped header beyond the data", hugeHeader, nullptr},
        {"wrapped state cut after its magic", Text("VstW\0\0"), nullptr},
        {"VST 3 preset", Text("VST3 preset data"), "Loading vst2 preset in vst3 not supported.\n"},
        {"bank magic only", Text("CcnK"), nullptr},
    };
    for (const Case& c : cases)
    {
        const auto reading = ReadStoredState(c.state.data(), c.state.size());
        EXPECT_FALSE(reading.chunk.accepted) << c.what;
        if (c.message == nullptr)
            EXPECT_EQ(reading.chunk.message, nullptr) << c.what;
        else
            EXPECT_STREQ(reading.chunk.message, c.message) << c.what;
    }
}

TEST(StoredState, TheMarkerAloneLeavesAnEmptyChunk)
{
    // The marker's eight bytes are the whole state, so taking them off leaves a chunk of length 0,
    // which must still count as accepted.
    const Bytes marker = Text("--bypass");
    const auto reading = ReadStoredState(marker.data(), marker.size());
    EXPECT_TRUE(reading.bypass);
    EXPECT_TRUE(reading.chunk.accepted);
    EXPECT_EQ(reading.chunk.length, 0u);
}

} // namespace
