/*
 * Converts between the system's chunk format, with 4-byte string lengths, and the format of the
 * Lua library in this process. Loading checks the header, has TranslateBody rewrite the body into
 * a string behind Lua's native header, and passes that string to lua_load. Dumping runs the other
 * way: lua_dump into a string, then TranslateBody into the caller's writer. Both directions take
 * the native string-length width from NativeHeader, which is worked out once per process.
 */
#include "lua_host/chunks/precompiled_chunk.h"

#include <array>
#include <cstring>
#include <string>

#include "lua_host/chunks/chunk_text.h"
#include "lua_host/chunks/chunk_translator.h"

namespace orx
{
namespace
{

using Header = std::array<unsigned char, chunk::kHeaderSize>;

constexpr std::size_t kByteOrderAt = 6;
constexpr std::size_t kLengthSizeAt = 8;

unsigned char NativeByteOrder()
{
    return chunk::IsLittleEndianMachine() ? 1 : 0;
}

// The system's header as this machine writes it.
Header SystemHeader()
{
    // From byte 7 on: the sizes of int, string length, instruction and number, then 0 for
    // floating-point numbers.
    return {0x1B, 'L', 'u', 'a', 0x51, 0x00, NativeByteOrder(), 4, 4, 4, 8, 0x00};
}

// Lua's own header, taken from a dump of an empty function so that it is exactly what Lua's loader expects.
const Header& NativeHeader(lua_State* L)
{
    // A function-local static runs this once, with whichever state asks first; later states share
    // the result. If the dump fails, the header stays zero and both callers turn it down.
    static const Header header = [L] {
        Header h{};
        std::string dumped;
        if (luaL_loadbuffer(L, "", 0, "=") == 0)
        {
            lua_dump(L, chunk::AppendToString, &dumped);
            lua_pop(L, 1);
        }
        else
        {
            lua_pop(L, 1);
        }
        if (dumped.size() >= h.size())
            std::memcpy(h.data(), dumped.data(), h.size());
        return h;
    }();
    return header;
}

int PushFault(lua_State* L, const char* chunkname, chunk::Fault fault)
{
    lua_pushfstring(L, "%s: %s in precompiled chunk", chunk::MessageName(chunkname), chunk::FaultText(fault));
    return LUA_ERRSYNTAX;
}

struct BufferReader
{
    const char* data;
    std::size_t size;
};

const char* ReadBuffer(lua_State*, void* data, std::size_t* size)
{
    // Hands over the whole buffer on the first call; the size is then cleared, so the second call
    // reports the end.
    auto* buffer = static_cast<BufferReader*>(data);
    *size = buffer->size;
    buffer->size = 0;
    return *size > 0 ? buffer->data : nullptr;
}

} // namespace

int LoadPrecompiledChunk(lua_State* L, const char* data, std::size_t size, const char* chunkname)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (size < chunk::kHeaderSize)
        return PushFault(L, chunkname, chunk::Fault::kUnexpectedEnd);

    const Header expected = SystemHeader();
    for (std::size_t i = 0; i < chunk::kHeaderSize; ++i)
    {
        // The byte-order byte may differ, since TranslateBody can reverse the values; the other
        // eleven must match exactly.
        if (i != kByteOrderAt && bytes[i] != expected[i])
            return PushFault(L, chunkname, chunk::Fault::kBadHeader);
    }
    const Header& native = NativeHeader(L);
    // A width above 8 would overrun the eight-byte buffer in which the translator builds a length.
    if (native[0] != 0x1B || native[kLengthSizeAt] < 4 || native[kLengthSizeAt] > 8)
        return PushFault(L, chunkname, chunk::Fault::kBadHeader);

    // Any byte-order value but this machine's own means the other order.
    const chunk::Layout from{bytes[kByteOrderAt] != NativeByteOrder(), 4};
    // On a 64-bit machine the width is 8, so each string grows by 4 bytes in translation.
    const chunk::Layout to{false, native[kLengthSizeAt]};

    // TranslateBody emits only what follows the header, so the native one goes in first.
    std::string translated(reinterpret_cast<const char*>(native.data()), native.size());
    try
    {
        chunk::TranslateBody(bytes + chunk::kHeaderSize, size - chunk::kHeaderSize, from, to, chunk::Options{},
                             [&translated](const void* out, std::size_t length) {
                                 translated.append(static_cast<const char*>(out), length);
                                 return 0;
                             });
    }
    catch (const chunk::FaultError& error)
    {
        return PushFault(L, chunkname, error.fault);
    }

    // Lua's loader verifies each function's code ("bad code") and the nesting depth it meets with the calls
    // already active ("code too deep"), with the same message form.
    BufferReader reader{translated.data(), translated.size()};
    return lua_load(L, ReadBuffer, &reader, chunkname);
}

int LoadPrecompiledChunk(lua_State* L, lua_Reader reader, void* readerData, const char* chunkname)
{
    // The walk needs the chunk in one contiguous block, so the pieces are gathered first.
    std::string bytes;
    for (;;)
    {
        std::size_t size = 0;
        const char* piece = reader(L, readerData, &size);
        if (piece == nullptr || size == 0)
            break;
        bytes.append(piece, size);
    }
    return LoadPrecompiledChunk(L, bytes.data(), bytes.size(), chunkname);
}

int DumpPrecompiledChunk(lua_State* L, lua_Writer writer, void* writerData, bool strip)
{
    // C functions have no bytecode to dump. The function stays on the stack in either case.
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1))
        return 1;
    std::string dumped;
    if (const int status = lua_dump(L, chunk::AppendToString, &dumped); status != 0)
        return status;
    const Header& native = NativeHeader(L);
    if (dumped.size() < chunk::kHeaderSize || std::memcmp(dumped.data(), native.data(), native.size()) != 0)
        return 1;

    const Header header = SystemHeader();
    if (const int status = writer(L, header.data(), header.size(), writerData); status != 0)
        return status;

    chunk::Options options;
    options.strip = strip;
    // Lua's own dump may hold absent names, which pass through unchanged instead of becoming empty
    // names.
    options.checked = false;
    try
    {
        return chunk::TranslateBody(reinterpret_cast<const unsigned char*>(dumped.data()) + chunk::kHeaderSize,
                                    dumped.size() - chunk::kHeaderSize, chunk::Layout{false, native[kLengthSizeAt]},
                                    chunk::Layout{false, 4}, options,
                                    [L, writer, writerData](const void* bytes, std::size_t size) {
                                        return writer(L, bytes, size, writerData);
                                    });
    }
    catch (const chunk::FaultError&)
    {
        return 1; // a string too long for 4-byte lengths
    }
}

} // namespace orx
