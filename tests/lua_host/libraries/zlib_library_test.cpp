/*
 * Checks the Lua `zlib` table: compress, which writes a zlib or a gzip stream, and decompress,
 * which takes either. Data goes round through Lua, comes in from zlib's own compressor and the
 * gzip program, and is damaged or cut short to see which error is raised. The last part builds a
 * small stream that inflates past the default output limit and runs it in a Lua state whose
 * allocator counts memory.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "lua_host/libraries/zlib/zlib_library.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

class ZlibLibraryTest : public HostStateTest
{
protected:
    // The message of the error the call raises, without the position of the calling line.
    std::string callError(const std::string& call)
    {
        // The call is wrapped in a Lua function so that pcall catches its error. Such a message
        // starts with "test:1: ", whose eight characters are cut off; a message without it is
        // returned as it is.
        const std::string message = eval("select(2, pcall(function() return " + call + " end))");
        return message.rfind("test:1: ", 0) == 0 ? message.substr(8) : message;
    }
};

TEST_F(ZlibLibraryTest, RoundTripsAnyBytesInBothFormats)
{
    // The samples cover empty input, zero bytes, all 256 byte values and 70000 noise bytes. The
    // noise comes from a fixed seed, and its products stay far below 2^53, so Lua's numbers hold
    // them exactly and each run gets the same data.
    run("samples = { '', 'a', 'hello hello hello hello', '\\0', '\\0\\0\\0abc\\0def\\0', string.rep('\\255', 1000) }\n"
        "local all = {}; for i = 0, 255 do all[#all + 1] = string.char(i) end\n"
        "samples[#samples + 1] = string.rep(table.concat(all), 40)\n"
        "-- Incompressible data, whose gzip stream is longer than compressBound allows for.\n"
        "local noise, x = {}, 12345\n"
        "for i = 1, 70000 do\n"
        "  x = (x * 16807) % 2147483647; noise[i] = string.char(math.floor(x / 256) % 256)\n"
        "end\n"
        "samples[#samples + 1] = table.concat(noise)\n"
        "function roundTrips(gzip)\n"
        "  for i, s in ipairs(samples) do\n"
        "    if zlib.decompress(zlib.compress(s, gzip)) ~= s then return 'sample ' .. i end\n"
        "  end\n"
        "  return 'ok'\n"
        "end");
    EXPECT_EQ(eval("roundTrips(false)"), "ok");
    EXPECT_EQ(eval("roundTrips(true)"), "ok");
    EXPECT_EQ(eval("roundTrips(nil)"), "ok");
    // The bound allows for the 6 bytes of a zlib wrapper, while a gzip header and trailer take 18,
    // so an output buffer of that size would be too small here.
    EXPECT_EQ(eval("#zlib.compress(samples[#samples], true) > 70034"), "true"); // compressBound(70000) = 70034
    // Empty input gives empty output in both directions, not a stream with a header.
    EXPECT_EQ(eval("zlib.compress('') .. '|' .. zlib.compress('', true) .. '|' .. zlib.decompress('')"), "||");
}

TEST_F(ZlibLibraryTest, WritesTheZlibOrTheGzipHeader)
{
    run("function head(s) return string.format('%02X %02X %02X', s:byte(1, 3)) end");
    // Only the two header bytes are compared, since the third already belongs to the compressed
    // data.
    EXPECT_EQ(eval("head(zlib.compress('some text'))").substr(0, 5), "78 DA"); // best compression
    EXPECT_EQ(eval("head(zlib.compress('some text', true))"), "1F 8B 08");
    // Bytes after the end of the stream are ignored.
    EXPECT_EQ(eval("zlib.decompress(zlib.compress('some text') .. 'trailing')"), "some text");
}

TEST_F(ZlibLibraryTest, AcceptsStreamsMadeElsewhere)
{
    // zlib's own one-shot compressor, at another level.
    const std::string text = "a stream made by another compressor, another compressor, another compressor";
    std::vector<Bytef> packed(compressBound(text.size()));
    // Passes the buffer's capacity in and receives the length of the stream.
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 1), Z_OK);
    // Pushed with its length, because compressed data may contain zero bytes.
    lua_pushlstring(L, reinterpret_cast<const char*>(packed.data()), packedSize);
    lua_setglobal(L, "packed");
    EXPECT_EQ(eval("zlib.decompress(packed)"), text);

    // The gzip program, whose header carries the file name.
    TempFolder folder;
    const std::string file = folder.write("preset.txt", text);
    FILE* pipe = popen(("gzip -9 -c '" + file + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string gzipped;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        gzipped.append(buffer, got);
    // pclose also collects the shell's status, which is not zero when gzip cannot be found. A gzip
    // header alone takes 10 bytes, so less than that cannot be a stream.
    if (pclose(pipe) != 0 || gzipped.size() < 10)
        GTEST_SKIP() << "the gzip program is not available";
    ASSERT_NE(gzipped.find("preset.txt"), std::string::npos); // the header really has a name field
    lua_pushlstring(L, gzipped.data(), gzipped.size());
    lua_setglobal(L, "gzipped");
    EXPECT_EQ(eval("zlib.decompress(gzipped)"), text);
}

TEST_F(ZlibLibraryTest, ReportsBadInputWithZlibsResultCode)
{
    run("packed = zlib.compress(string.rep('0123456789', 1000))");
    EXPECT_EQ(callError("zlib.decompress('this is not compressed data')"), "zlib inflate error -3");
    // -5 is Z_BUF_ERROR, the input ending too early, while the -3 above is Z_DATA_ERROR. The next
    // case cuts inside the gzip header itself.
    EXPECT_EQ(callError("zlib.decompress(packed:sub(1, #packed / 2))"), "zlib inflate error -5");
    EXPECT_EQ(callError("zlib.decompress(zlib.compress('text', true):sub(1, 5))"), "zlib inflate error -5");
    // A flipped byte in the middle of the data is caught by the stream's own check.
    EXPECT_EQ(callError("zlib.decompress(packed:sub(1, 20) .. string.char((packed:byte(21) + 1) % 256) .. "
                        "packed:sub(22))")
                  .rfind("zlib inflate error -3", 0),
              0u);
    EXPECT_EQ(callError("zlib.compress()"), "bad argument #1 to 'compress' (string expected, got no value)");
}

TEST_F(ZlibLibraryTest, SeveralMegabytesComeBackAsOneString)
{
    run("local lines = {}\n"
        "for i = 1, 300000 do lines[i] = string.format('line %d of the preset', i) end\n"
        "big = table.concat(lines, '\\n')\n"
        "back = zlib.decompress(zlib.compress(big))");
    // The strings are measured and compared inside Lua, so the text of more than 7 MB need not
    // pass through eval().
    EXPECT_EQ(eval("#big > 6 * 1024 * 1024"), "true");
    EXPECT_EQ(eval("back == big"), "true");
}

TEST_F(ZlibLibraryTest, TheOutputLimitStopsInflating)
{
    run("packed = zlib.compress(string.rep('x', 300000))");
    // The limit is inclusive: exactly 300000 bytes pass, and one less fails. Zero is a real limit
    // too, not a way to switch it off.
    EXPECT_EQ(eval("#zlib.decompress(packed, 300000)"), "300000");
    EXPECT_EQ(callError("zlib.decompress(packed, 299999)"), "zlib inflate error: output larger than 299999 bytes");
    EXPECT_EQ(callError("zlib.decompress(packed, 0)"), "zlib inflate error: output larger than 0 bytes");
    EXPECT_EQ(callError("zlib.decompress(packed, 'many')"),
              "bad argument #2 to 'decompress' (number expected, got string)");
}

// A Lua state on an allocator that records the most memory it ever held.
struct PeakAllocator
{
    std::size_t current = 0;
    std::size_t peak = 0;

    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
    {
        // This is the second argument of lua_newstate, which Lua hands back on each call.
        auto& allocator = *static_cast<PeakAllocator*>(self);
        if (newSize == 0)
        {
            std::free(block);
            allocator.current -= oldSize;
            return nullptr;
        }
        void* moved = std::realloc(block, newSize);
        // A failed realloc leaves the old block in place, so the count must not change then.
        if (moved != nullptr)
        {
            // When a block shrinks, the unsigned difference wraps, and the addition wraps back:
            // from 100 to 40 bytes, 500 becomes 440.
            allocator.current += newSize - oldSize;
            allocator.peak = std::max(allocator.peak, allocator.current);
        }
        return moved;
    }
};

// A stream of `size` zero bytes, a few hundred kilobytes long.
std::string ZeroBomb(std::size_t size)
{
    // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own
    // functions.
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    // One block of 1 MiB is fed again and again, so the full input never has to be in memory.
    const std::vector<Bytef> zeros(1 << 20, 0);
    std::string packed;
    std::vector<Bytef> out(1 << 16);
    for (std::size_t left = size; left > 0 || stream.avail_in > 0;)
    {
        // New input is handed over only once the last chunk is used up; a size of 2.5 MiB goes in
        // as 1, 1 and 0.5 MiB.
        if (stream.avail_in == 0)
        {
            const std::size_t chunk = std::min(left, zeros.size());
            stream.next_in = const_cast<Bytef*>(zeros.data());
            stream.avail_in = static_cast<uInt>(chunk);
            left -= chunk;
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // left has already been reduced, so the last chunk goes in with Z_FINISH, and from then on
        // each call keeps that flag, as zlib requires.
        deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        packed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
    }
    // All input may be consumed while output is still pending, so deflate is called until it
    // reports the end of the stream.
    for (int result = Z_OK; result != Z_STREAM_END;)
    {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = deflate(&stream, Z_FINISH);
        packed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    return packed;
}

TEST(ZlibInflateBomb, IsStoppedByTheDefaultLimitWithBoundedMemory)
{
    // 16 MiB more than the default limit, so inflating has to be stopped before the data ends.
    const std::string bomb = ZeroBomb(orx::kDefaultInflateLimit + (std::size_t{16} << 20));
    ASSERT_LT(bomb.size(), std::size_t{1} << 20);

    // Declared before the state and alive until after lua_close, which still frees its blocks
    // through it.
    PeakAllocator memory;
    lua_State* L = lua_newstate(PeakAllocator::Allocate, &memory);
    luaL_openlibs(L);
    lua_pushcfunction(L, orx::OpenZlibLibrary);
    lua_call(L, 0, 0);
    // The stack is built as pcall, decompress, bomb, with the zlib table removed from between.
    // Going through Lua's pcall turns the error into results; raised straight through lua_call it
    // would have no handler. With no second argument to decompress, the default limit applies.
    lua_getglobal(L, "pcall");
    lua_getglobal(L, "zlib");
    lua_getfield(L, -1, "decompress");
    lua_remove(L, -2);
    lua_pushlstring(L, bomb.data(), bomb.size());
    // Taken after the push, so the packed string itself does not count towards the peak.
    const std::size_t before = memory.current;
    lua_call(L, 2, 2);
    // The two results are pcall's false at -2 and the message at -1.
    EXPECT_FALSE(lua_toboolean(L, -2));
    EXPECT_STREQ(lua_tostring(L, -1), "zlib inflate error: output larger than 268435456 bytes");
    const std::size_t peak = memory.peak - before;
    std::printf("peak Lua memory while inflating: %zu MiB\n", peak >> 20);
    EXPECT_LT(peak, 3 * orx::kDefaultInflateLimit);
    lua_close(L);
}

} // namespace
} // namespace lua_host_test
