/*
 * Runs the Lua socket and MIME cores inside the test process over the loopback interface.
 * `PreloadCores` registers them with a state, after which a script gets them through `require`.
 * The tests cover a full exchange, a send to a peer that has gone, and a state that lacks the
 * package library.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include <signal.h>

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
    // Binding to port 0 lets the system pick a free port, which `getsockname` then reads for the
    // client. One thread plays both sides: the connection completes in the listen queue before
    // `accept` is called. The timeouts turn a lost step into a failure after five seconds instead
    // of a hang.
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
    // The "*l" pattern reads one line and strips its newline, so "ping\n" arrives as "ping".
    EXPECT_EQ(eval<std::string>("received"), "ping");
    EXPECT_EQ(eval<std::string>("boundHost"), "127.0.0.1");
    EXPECT_EQ(eval<std::string>("encoded"), "aGVsbG8=");
}

// The cores run inside a host's process: opening them leaves SIGPIPE as the host had it (here the default, which
// ends a process), and a send to a peer that has gone fails with "closed" instead of ending the process. In a
// child process, which the signal would end.
TEST_F(SocketCoresTest, ASendToAClosedPeerFailsWithoutTouchingSigpipe)
{
    // The threadsafe style starts the test program afresh for the child instead of going on from a
    // plain fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets SIGPIPE to its default, records the flags, and only then loads the cores, so
    // a difference afterwards comes from the cores or the script. It exits with 0 only if the
    // script succeeded and both handler and flags are unchanged. Death by the signal is no exit
    // code, so it fails the test too.
    EXPECT_EXIT(
        {
            struct sigaction fatal{};
            fatal.sa_handler = SIG_DFL;
            sigemptyset(&fatal.sa_mask);
            sigaction(SIGPIPE, &fatal, nullptr);
            struct sigaction before{};
            sigaction(SIGPIPE, nullptr, &before);
            kx4::luasocket::PreloadCores(L);
            const std::string error = run(R"(
                local socket = require("liborx.socket.core")
                local server = assert(socket.tcp())
                assert(server:bind("127.0.0.1", 0))
                assert(server:listen(1))
                local _, port = server:getsockname()
                local client = assert(socket.tcp())
                client:settimeout(5)
                assert(client:connect("127.0.0.1", port))
                server:settimeout(5)
                local peer = assert(server:accept())
                peer:close()
                server:close()
                -- The first sends may still reach the peer's closed socket, which answers with a reset; a send
                -- after that meets a closed connection (EPIPE, the signal's cause).
                local sent, failure
                for _ = 1, 50 do
                    sent, failure = client:send(string.rep("x", 65536))
                    if failure == "closed" then break end
                end
                assert(failure == "closed", "a send to a closed peer answered " .. tostring(failure))
                client:close()
            )");
            struct sigaction pipe{};
            sigaction(SIGPIPE, nullptr, &pipe);
            if (!error.empty() || pipe.sa_handler != SIG_DFL || pipe.sa_flags != before.sa_flags)
            {
                // The parent sees only how the child ended, so the child writes the reason to
                // stderr before it leaves.
                std::fprintf(stderr, "%s; SIGPIPE's handler %s, flags %#x\n", error.c_str(),
                             pipe.sa_handler == SIG_DFL ? "default" : "changed", static_cast<unsigned>(pipe.sa_flags));
                // Ends the child at once, without running exit handlers or static destructors.
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SocketCores, NeedThePackageLibrary)
{
    // A bare state has no libraries open, so there is no package table to register the cores in.
    // It is made and closed by hand, as this test has no fixture.
    lua_State* L = luaL_newstate();
    EXPECT_THROW(kx4::luasocket::PreloadCores(L), LuaIntf::LuaException);
    lua_close(L);
}

} // namespace
} // namespace luaintf_test
