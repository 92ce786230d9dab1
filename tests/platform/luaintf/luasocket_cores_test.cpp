#include <string>
#include <tuple>

#include "platform/luaintf/LuaSocketCores.h"
#include "platform/luaintf/LuaTestSupport.h"

namespace luaintf_test
{
namespace
{

using SocketCoresTest = LuaTest;

TEST_F(SocketCoresTest, CoresLoadUnderTheirNamesAndTalkOverLoopback)
{
    kx4::luasocket::PreloadCores(L);
    ASSERT_EQ(run(R"(
        local socket = require("liborx.socket.core")
        local mime = require("liborx.mime.core")
        local server = assert(socket.tcp())
        assert(server:bind("127.0.0.1", 0))
        assert(server:listen(1))
        local host, port = server:getsockname()
        local client = assert(socket.tcp())
        client:settimeout(5)
        assert(client:connect("127.0.0.1", port))
        server:settimeout(5)
        local peer = assert(server:accept())
        peer:settimeout(5)
        assert(client:send("ping\n"))
        received = assert(peer:receive("*l"))
        boundHost = host
        encoded = mime.b64("hello")
        client:close()
        peer:close()
        server:close()
    )"),
              "");
    EXPECT_EQ(eval<std::string>("received"), "ping");
    EXPECT_EQ(eval<std::string>("boundHost"), "127.0.0.1");
    EXPECT_EQ(eval<std::string>("encoded"), "aGVsbG8=");
}

TEST(SocketCores, NeedThePackageLibrary)
{
    lua_State* L = luaL_newstate();
    EXPECT_THROW(kx4::luasocket::PreloadCores(L), LuaIntf::LuaException);
    lua_close(L);
}

} // namespace
} // namespace luaintf_test
