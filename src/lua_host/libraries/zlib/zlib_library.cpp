#include "lua_host/libraries/zlib/zlib_library.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include <zlib.h>

namespace orx
{
namespace
{

constexpr int kLevel = 9;
constexpr int kZlibWindowBits = 15;
constexpr int kGzipWindowBits = 31;
constexpr int kAutoDetectWindowBits = 47; // 15 plus 32: zlib or gzip header, whichever the stream has
constexpr int kMemoryLevel = 8;
constexpr std::size_t kPieceSize = 65536;

// Ends a deflate or inflate stream however the function is left (Lua errors unwind as exceptions).
struct DeflateStream
{
    z_stream stream{};
    bool open = false;
    ~DeflateStream()
    {
        if (open)
            deflateEnd(&stream);
    }
};

struct InflateStream
{
    z_stream stream{};
    bool open = false;
    ~InflateStream()
    {
        if (open)
            inflateEnd(&stream);
    }
};

int Compress(lua_State* L)
{
    std::size_t size = 0;
    const char* data = luaL_checklstring(L, 1, &size);
    const bool gzip = lua_toboolean(L, 2) != 0;
    if (size == 0)
    {
        lua_pushliteral(L, "");
        return 1;
    }
    // zlib counts input in 32 bits; a longer string would be cut short without a word.
    if (size > UINT_MAX)
        return luaL_error(L, "zlib deflate error %d", Z_BUF_ERROR);

    DeflateStream deflater;
    const int init = deflateInit2(&deflater.stream, kLevel, Z_DEFLATED, gzip ? kGzipWindowBits : kZlibWindowBits,
                                  kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (init != Z_OK)
        return luaL_error(L, "zlib initialization error %d", init);
    deflater.open = true;

    // The bound of the stream as initialised, which counts the gzip header and trailer too.
    const uLong bound = deflateBound(&deflater.stream, static_cast<uLong>(size));
    if (bound > UINT_MAX)
        return luaL_error(L, "zlib deflate error %d", Z_BUF_ERROR);
    std::unique_ptr<Bytef[]> output(new (std::nothrow) Bytef[bound]);
    if (!output)
        return luaL_error(L, "zlib deflate error %d", Z_MEM_ERROR);

    deflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    deflater.stream.avail_in = static_cast<uInt>(size);
    deflater.stream.next_out = output.get();
    deflater.stream.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&deflater.stream, Z_FINISH);
    if (result != Z_STREAM_END)
        return luaL_error(L, "zlib deflate error %d", result);

    lua_pushlstring(L, reinterpret_cast<const char*>(output.get()), deflater.stream.total_out);
    return 1;
}

// The output limit: the optional second argument, else the default.
std::size_t InflateLimit(lua_State* L)
{
    if (lua_isnoneornil(L, 2))
        return kDefaultInflateLimit;
    const lua_Number limit = luaL_checknumber(L, 2);
    if (!(limit > 0))
        return 0;
    if (limit >= static_cast<lua_Number>(SIZE_MAX))
        return SIZE_MAX;
    return static_cast<std::size_t>(std::floor(limit));
}

int Decompress(lua_State* L)
{
    std::size_t size = 0;
    const char* data = luaL_checklstring(L, 1, &size);
    const std::size_t limit = InflateLimit(L);
    if (size == 0)
    {
        lua_pushliteral(L, "");
        return 1;
    }
    if (size > UINT_MAX)
        return luaL_error(L, "zlib inflate error %d", Z_BUF_ERROR);

    InflateStream inflater;
    const int init = inflateInit2(&inflater.stream, kAutoDetectWindowBits);
    if (init != Z_OK)
        return luaL_error(L, "zlib initialization error %d", init);
    inflater.open = true;
    inflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    inflater.stream.avail_in = static_cast<uInt>(size);

    std::unique_ptr<Bytef[]> piece(new Bytef[kPieceSize]);
    // Each piece joins Lua's string buffer, which keeps only a few values on the stack and joins the smaller
    // newer ones first, so a long output is copied a logarithmic number of times rather than once per join.
    luaL_Buffer output;
    luaL_buffinit(L, &output);
    std::size_t total = 0;
    for (;;)
    {
        inflater.stream.next_out = piece.get();
        inflater.stream.avail_out = static_cast<uInt>(kPieceSize);
        const int result = inflate(&inflater.stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            return luaL_error(L, "zlib inflate error %d", result);

        const std::size_t produced = kPieceSize - inflater.stream.avail_out;
        if (produced > limit - total)
            return luaL_error(L, "zlib inflate error: output larger than %s bytes", std::to_string(limit).c_str());
        total += produced;
        if (produced > 0)
        {
            lua_pushlstring(L, reinterpret_cast<const char*>(piece.get()), produced);
            luaL_addvalue(&output);
        }
        if (result == Z_STREAM_END)
            break;
    }
    luaL_pushresult(&output);
    return 1;
}

const luaL_Reg kZlibFunctions[] = {
    {"compress", Compress},
    {"decompress", Decompress},
    {nullptr, nullptr},
};

} // namespace

int OpenZlibLibrary(lua_State* L)
{
    luaL_register(L, "zlib", kZlibFunctions);
    return 1;
}

} // namespace orx
