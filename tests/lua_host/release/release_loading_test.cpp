/*
 * Asks for redirected script loading through two environment variables, sets up a state with an
 * installed support script, and checks that the script ran and package.path kept its default.
 */
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lua_host/developer/developer_build.h"
#include "lua_host/state/init_lua_state.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

// A release package runs the installed scripts whatever the environment asks for.
TEST(ReleaseLoadingTest, TheEnvironmentCannotSteerScriptLoading)
{
    // A developer build acts on both variables, so the checks below hold only outside one.
    ASSERT_FALSE(orx::developer::IsDeveloperBuild());
    TempFolder install;
    install.write("support.lua", "SUPPORT = 'installed'");
    ScopedEnv request("ORX_LOAD_FROM_BUILD_DIRECTORY", "1");
    ScopedEnv path("LUA_PATH", "/tmp/?.lua;;");

    lua_State* L = NewTaggedLuaState(nullptr, nullptr);
    const std::string supportPath = install.path("support.lua");
    // LUA_SRC_SOURCE_PATHS is left out on purpose: the developer chunk would then print its
    // fallback warning, which makes the empty stderr below meaningful.
    const orx::HostText prelude{"PRODUCT_DIRECTORY = 'voltarium_kx4'", {}};
    testing::internal::CaptureStderr();
    orx::InitLuaState(L, &supportPath, &prelude);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // the developer chunk never ran

    const orx::LuaCallResult result = orx::RunLuaChunkLocked(L, nullptr, "return SUPPORT, package.path");
    ASSERT_EQ(result.values.size(), 2u);
    EXPECT_EQ(result.values[0].text, "installed");
    EXPECT_EQ(result.values[1].text, orx::kDefaultPackagePath);
    CloseLuaState(L);
}

} // namespace
} // namespace lua_host_test
