/*
 * Tests the host's own writer and reader for Lua 5.1 precompiled chunks, in both byte orders.
 * Valid cases compile a source, dump it with DumpPrecompiledChunk, load the bytes back and compare
 * both the stock dump and the rendered results with those of the original function. Malformed
 * cases start from hand-built bytes or cut-off chunks and compare the exact message. The helpers
 * share the Lua stack: compile and a successful load leave a function on top, the dump helpers
 * leave it there, and callAndRender consumes it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lua_host/chunks/chunk_translator.h"
#include "lua_host/chunks/precompiled_chunk.h"
#include "lua_host/chunks/chunk_builder.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

// Functions covering every constant type, upvalues, varargs, nested closures, locals and long strings.
const std::vector<std::string> kSources = {
    "return 1 + 2",
    "return nil, true, false, 0.1, -0.0, 1e308, 2^53",
    "return 'text with \\0 zero byte', string.rep('long ', 200)",
    "local a, b = ...; return a * b, select('#', ...)",
    "local n = 0; local function inc(d) n = n + (d or 1); return n end; inc(); inc(5); return n, inc",
    "local t = {}; for i = 1, 10 do t[i] = function() return i * i end end; return t[3](), t[10]()",
    "local function fib(x) if x < 2 then return x end return fib(x - 1) + fib(x - 2) end; return fib(15)",
    "local s = ''; for k, v in pairs({a = 1}) do s = s .. k .. v end; return s, #{...}",
    "return (function(...) return (function(x) return function() return x .. '!' end end)(...)() end)('deep')",
};

// A lua_Writer that collects the pieces in the std::string passed as data; returning 0 asks the
// dump to go on.
int AppendTo(lua_State*, const void* bytes, std::size_t size, void* data)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// Lua's own dump of the function on top of the stack.
std::string StockDump(lua_State* L)
{
    std::string bytes;
    lua_dump(L, AppendTo, &bytes);
    return bytes;
}

// Leaves the function on the stack, as lua_dump does, so the caller still has to call or pop it.
std::string OurDump(lua_State* L, bool strip = false)
{
    std::string bytes;
    EXPECT_EQ(orx::DumpPrecompiledChunk(L, AppendTo, &bytes, strip), 0);
    return bytes;
}

// The other byte order of a chunk in the system's format.
std::string Swapped(const std::string& chunk)
{
    // The 12 header bytes are single bytes and need no swapping; only the byte-order mark at
    // offset 6 changes, and the body after them goes through TranslateBody.
    std::string out = chunk.substr(0, 12);
    out[6] = chunk[6] == 1 ? 0 : 1;
    orx::chunk::TranslateBody(reinterpret_cast<const unsigned char*>(chunk.data()) + 12, chunk.size() - 12, {false, 4},
                              {true, 4}, {false, false}, [&out](const void* bytes, std::size_t size) {
                                  out.append(static_cast<const char*>(bytes), size);
                                  return 0;
                              });
    return out;
}

class PrecompiledChunkTest : public HostStateTest
{
protected:
    // Loads with our reader and returns "" or the message.
    std::string load(const std::string& chunk, const char* name = "=chunk")
    {
        // On failure the message is popped and the stack is as before. On success the function
        // stays on top, so a caller that does not run it must pop it.
        if (orx::LoadPrecompiledChunk(L, chunk.data(), chunk.size(), name) != 0)
        {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    // Calls the function on top with the arguments 6, 7 and renders every result.
    std::string callAndRender()
    {
        lua_pushinteger(L, 6);
        lua_pushinteger(L, 7);
        // Three entries lie above base: the function and its two arguments. The call replaces them
        // with the results, so the first result is at base + 1.
        const int base = lua_gettop(L) - 3;
        if (lua_pcall(L, 2, LUA_MULTRET, 0) != 0)
        {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + message;
        }
        std::string rendered;
        for (int i = base + 1; i <= lua_gettop(L); ++i)
        {
            if (lua_isfunction(L, i))
            {
                rendered += "function|"; // addresses differ between loads
                continue;
            }
            // Goes through Lua's tostring, so nil and booleans become text too. Each pass must
            // leave the stack as it found it, since the loop condition reads the top again.
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            size_t size = 0;
            // Taken with its length because a result may hold zero bytes, and copied before the
            // pop, after which the pointer may no longer be valid.
            const char* text = lua_tolstring(L, -1, &size);
            rendered += std::string(text, size) + "|";
            lua_pop(L, 1);
        }
        lua_settop(L, base);
        return rendered;
    }

    // Leaves the compiled function on top of the stack. A failed ASSERT returns from this helper
    // only, not from the calling test.
    void compile(const std::string& source)
    {
        ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), "=source"), 0) << source;
    }
};

TEST_F(PrecompiledChunkTest, WrittenChunksHaveTheSystemHeader)
{
    compile("return 1");
    const std::string chunk = OurDump(L);
    ASSERT_GE(chunk.size(), 12u);
    // The length is given because the literal contains zero bytes. After the signature come
    // version 0x51, format 0, little-endian order, the sizes 4, 4, 4 and 8 of int, string length,
    // instruction and number, and 0 for non-integral numbers.
    EXPECT_EQ(chunk.substr(0, 12), std::string("\x1bLua\x51\x00\x01\x04\x04\x04\x08\x00", 12));
}

TEST_F(PrecompiledChunkTest, ChunksLoadInBothByteOrdersAndAgreeWithLuasOwnFormat)
{
    for (const std::string& source : kSources)
    {
        SCOPED_TRACE(source);
        compile(source);
        const std::string stock = StockDump(L);
        // Dumping left the function in place, but this call consumes it, hence the second compile
        // below. The fourth source, for example, renders as "42|2|" for the arguments 6 and 7.
        const std::string expected = callAndRender();
        compile(source);
        const std::string ours = OurDump(L);
        lua_pop(L, 1);

        for (const std::string& chunk : {ours, Swapped(ours)})
        {
            ASSERT_EQ(load(chunk), "");
            // Read back, the function is exactly the one that was written: Lua dumps it byte for byte the same.
            EXPECT_EQ(StockDump(L), stock);
            // Has to come after the dump above, because it takes the function off the stack and so
            // readies it for the next chunk.
            EXPECT_EQ(callAndRender(), expected);
        }
    }
}

TEST_F(PrecompiledChunkTest, HandMadeChunksLoadInEitherOrderAndAnyOtherOrderByteMeansBigEndian)
{
    // The byte order of the contents and the mark in the header are set separately, which allows
    // big-endian contents under the mark 2.
    for (const auto& [big, orderByte] : std::vector<std::pair<bool, unsigned char>>{{false, 1}, {true, 0}, {true, 2}})
    {
        SCOPED_TRACE(static_cast<int>(orderByte));
        ASSERT_EQ(load(FourConstantsChunk(big, orderByte)), "");
        // The boolean stored as the byte 2 reads as true.
        EXPECT_EQ(callAndRender(), "hi|2.5|true|nil|");
    }
}

TEST_F(PrecompiledChunkTest, StrippedChunksRunWithoutDebugInformation)
{
    const std::string source = "local x = ...; error('boom')";
    compile(source);
    const std::string full = OurDump(L);
    const std::string stripped = OurDump(L, true);
    lua_pop(L, 1);
    EXPECT_LT(stripped.size(), full.size());
    ASSERT_EQ(load(stripped), "");
    EXPECT_EQ(callAndRender(), "error: boom"); // no line information, no position
    ASSERT_EQ(load(full), "");
    // The position uses the name "source" stored in the chunk, not the "=chunk" given to the
    // loader.
    EXPECT_EQ(callAndRender(), "error: source:1: boom");
}

TEST_F(PrecompiledChunkTest, WriterStopsAtTheFirstNonZeroStatus)
{
    compile("return 1, 2, 3");
    int calls = 0;
    // The writer is a plain function pointer, so its lambda cannot capture and reaches the count
    // through the data pointer.
    struct Counter
    {
        int* calls;
    } counter{&calls};
    const int status = orx::DumpPrecompiledChunk(
        L,
        [](lua_State*, const void*, std::size_t, void* data) {
            // The arrow binds first, so this increments the int behind the pointer: the calls
            // return 0, 0 and then 7.
            return ++*static_cast<Counter*>(data)->calls == 3 ? 7 : 0;
        },
        &counter, false);
    // The writer's status comes back unchanged, and the count of 3 shows that no further piece was
    // written after it.
    EXPECT_EQ(status, 7);
    EXPECT_EQ(calls, 3);
    lua_pushcfunction(L, lua_gettop);
    // The null data pointer would break AppendTo if a single piece were written, so the refusal
    // must come before the first byte.
    EXPECT_EQ(orx::DumpPrecompiledChunk(L, AppendTo, nullptr, false), 1); // native functions have no chunk
}

TEST_F(PrecompiledChunkTest, MalformedHeadersGiveTheirExactMessages)
{
    const std::string good = FourConstantsChunk(false, 1);
    struct Case
    {
        std::size_t offset;
        char value;
    };
    // Every header byte but the byte order is checked; byte 8 = 8 is Lua's own 64-bit string-length layout.
    for (const Case& c :
         std::vector<Case>{{0, 0x1C}, {1, 'l'}, {3, 'A'}, {4, 0x52}, {5, 1}, {7, 8}, {8, 8}, {9, 8}, {10, 4}, {11, 1}})
    {
        // A fresh copy for each case, so exactly one byte is wrong at a time.
        std::string chunk = good;
        chunk[c.offset] = c.value;
        EXPECT_EQ(load(chunk), "chunk: bad header in precompiled chunk") << c.offset;
    }
    // One byte short of the header, with the bytes present all correct: this counts as a missing
    // end, not as a bad header.
    EXPECT_EQ(load(good.substr(0, 11)), "chunk: unexpected end in precompiled chunk");
}

TEST_F(PrecompiledChunkTest, ChunksCutAnywhereEndUnexpectedly)
{
    // This source has a nested function, an upvalue, named locals and number constants, so the
    // cuts fall into many kinds of field.
    compile(kSources[4]);
    const std::string chunk = OurDump(L);
    lua_pop(L, 1);
    // Starts with the bare header and ends one byte short of the whole chunk.
    for (std::size_t length = 12; length < chunk.size(); ++length)
        ASSERT_EQ(load(chunk.substr(0, length)), "chunk: unexpected end in precompiled chunk") << length;
}

TEST_F(PrecompiledChunkTest, MalformedBodiesGiveTheirExactMessages)
{
    // Negative line defined.
    ChunkBuilder negative(false);
    // The chunk ends right after the -1, so this message appears only if the value is rejected as
    // it is read; reading on would report an unexpected end.
    negative.string("=x").integer(-1);
    EXPECT_EQ(load(negative.bytes()), "chunk: bad integer in precompiled chunk");

    // Negative code count.
    ChunkBuilder count(false);
    // The fields before the code count are the name, the first and last line, then one byte each
    // for upvalues, parameters, the vararg flag and the stack size.
    count.string("=x").integer(0).integer(0).byte(0).byte(0).byte(2).byte(2).integer(-5);
    EXPECT_EQ(load(count.bytes()), "chunk: bad integer in precompiled chunk");

    // Builds a chunk that is valid except for the one constant the caller adds: a lone return
    // without values, then empty lists of functions, lines, locals and upvalues.
    const auto withConstant = [](auto&& addConstant) {
        ChunkBuilder b(false);
        b.string("=x").integer(0).integer(0).byte(0).byte(0).byte(2).byte(2);
        b.integer(1).instruction(ChunkBuilder::ABC(kOpReturn, 0, 1, 0));
        b.integer(1);
        addConstant(b);
        b.integer(0).integer(0).integer(0).integer(0);
        return b.bytes();
    };
    // Constants have the type bytes 0, 1, 3 and 4 for nil, boolean, number and string; 2 is a Lua
    // type that cannot be a constant.
    EXPECT_EQ(load(withConstant([](ChunkBuilder& b) { b.byte(2).byte(0); })),
              "chunk: bad constant in precompiled chunk");
    // A string constant without its string is malformed too.
    EXPECT_EQ(load(withConstant([](ChunkBuilder& b) { b.byte(4).absent(); })),
              "chunk: bad constant in precompiled chunk");
    // The same frame with a proper string loads, so the two refusals above are due to the constant
    // alone.
    EXPECT_EQ(load(withConstant([](ChunkBuilder& b) { b.byte(4).string("ok"); })), "");
    lua_pop(L, 1);

    // Code that does not end with a return fails Lua's verifier.
    ChunkBuilder code(false);
    code.string("=x").integer(0).integer(0).byte(0).byte(0).byte(2).byte(2);
    // One load instruction and nothing after it, followed by five empty lists. The layout reads
    // through without trouble, so the refusal comes from checking the code.
    code.integer(1)
        .instruction(ChunkBuilder::ABx(kOpLoadK, 0, 0))
        .integer(0)
        .integer(0)
        .integer(0)
        .integer(0)
        .integer(0);
    EXPECT_EQ(load(code.bytes()), "chunk: bad code in precompiled chunk");
}

// A chain of `depth` functions, each holding the next.
std::string NestedChunk(int depth)
{
    ChunkBuilder b(false);
    // A nested function is stored in the middle of its parent, after the constants and before the
    // lines. So the heads are written from the outside in, and the tails follow in a second loop.
    for (int level = 1; level <= depth; ++level)
    {
        if (level == 1)
            b.string("=nest");
        else
            b.absent();
        // An inner function without a name of its own takes its parent's, so the outermost level
        // alone carries one.
        b.integer(0).integer(0).byte(0).byte(0).byte(2).byte(2);
        b.integer(1).instruction(ChunkBuilder::ABC(kOpReturn, 0, 1, 0));
        b.integer(0);                     // constants
        b.integer(level < depth ? 1 : 0); // functions
    }
    for (int level = 1; level <= depth; ++level)
        b.integer(0).integer(0).integer(0); // lines, locals, upvalues of each, innermost first
    return b.bytes();
}

TEST_F(PrecompiledChunkTest, NestingIsLimitedTo200Functions)
{
    // The main function counts as a level: 200 levels are the main function and 199 nested ones.
    EXPECT_EQ(load(NestedChunk(200)), "");
    lua_pop(L, 1);
    EXPECT_EQ(load(NestedChunk(201)), "chunk: code too deep in precompiled chunk");
}

TEST_F(PrecompiledChunkTest, ChunkNamesInMessages)
{
    // Twenty bytes are the header, the 4-byte length and four characters of "=hand". The stored
    // name is incomplete, so the messages have to use the name given to the loader.
    const std::string bad = FourConstantsChunk(false, 1).substr(0, 20);
    // A leading '@' marks a file name and is left out of the message; a name without a mark, as in
    // the next check, appears as it is.
    EXPECT_EQ(load(bad, "@/some/file.lbin"), "/some/file.lbin: unexpected end in precompiled chunk");
    EXPECT_EQ(load(bad, "plain"), "plain: unexpected end in precompiled chunk");
    // A chunk named after itself, as loadstring names it.
    EXPECT_EQ(load(bad, bad.c_str()), "binary string: unexpected end in precompiled chunk");
}

TEST_F(PrecompiledChunkTest, ReaderFunctionsDeliverTheBytesInPieces)
{
    const std::string chunk = FourConstantsChunk(true, 0);
    struct Pieces
    {
        const std::string* chunk;
        std::size_t at = 0;
    } pieces{&chunk};
    // Hands out five bytes at a time, so the 12-byte header and the 4- and 8-byte fields are split
    // across pieces and the loader has to join them.
    const auto reader = [](lua_State*, void* data, std::size_t* size) -> const char* {
        auto* p = static_cast<Pieces*>(data);
        *size = std::min<std::size_t>(5, p->chunk->size() - p->at);
        const char* piece = p->chunk->data() + p->at;
        p->at += *size;
        // A null pointer with size 0 tells the loader that the input has ended.
        return *size > 0 ? piece : nullptr;
    };
    ASSERT_EQ(orx::LoadPrecompiledChunk(L, reader, &pieces, "=pieces"), 0);
    EXPECT_EQ(callAndRender(), "hi|2.5|true|nil|");
}

} // namespace
} // namespace lua_host_test
