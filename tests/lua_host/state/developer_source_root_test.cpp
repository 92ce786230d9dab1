/*
 * Checks the chunk that points a state's script search at a source tree. The tests fill a
 * temporary folder with marker files, set the globals the chunk reads, run it on that folder and
 * read back what it changed.
 */
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lua_host/developer/developer_source_root.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

class DeveloperSourceRootTest : public HostStateTest
{
protected:
    // Calls only add files, so a test can go from an incomplete tree to a complete one but not
    // back.
    void tree(bool appInfo, bool platform)
    {
        if (appInfo)
            dev.write("products/voltarium_kx4/lua/shared/app_info.lua", "return {}");
        if (platform)
            dev.write("src/lua_common/platform.lua", "return {}");
    }

    TempFolder dev;
};

TEST_F(DeveloperSourceRootTest, PointsTheSearchPathsAtTheSourceTree)
{
    tree(true, true);
    run("PRODUCT_DIRECTORY = 'voltarium_kx4'; LUA_SRC_SOURCE_PATHS = 'src/lua_common/?.lua;src/lua_2/?.lua;'");
    ASSERT_TRUE(orx::developer::RunDeveloperSourceRootChunk(L, dev.path()));
    const std::string root = dev.path();
    const std::string product = root + "/products/voltarium_kx4";
    // Product folders come first, then the LUA_SRC_SOURCE_PATHS entries with the root put in
    // front, then the default path, so a product script wins over a common one of the same name.
    EXPECT_EQ(eval("package.path"), product + "/lua/?.lua;" + product + "/lua/gui/?.lua;" + product +
                                        "/lua/synth/?.lua;" + product + "/lua/shared/?.lua;" + root +
                                        "/src/lua_common/?.lua;" + root + "/src/lua_2/?.lua;" +
                                        orx::kDefaultPackagePath);
    EXPECT_EQ(eval("DEV_ROOT"), root);
    EXPECT_EQ(eval("PRODUCT_ROOT"), product);
}

TEST_F(DeveloperSourceRootTest, FallsBackToTheCommonSourcesWithAWarning)
{
    tree(true, true);
    run("PRODUCT_DIRECTORY = 'voltarium_kx4'");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(orx::developer::RunDeveloperSourceRootChunk(L, dev.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Missing LUA_SRC_SOURCE_PATHS global variable. Using src/lua_common/?.lua; instead.");
    // The pattern skips four entries, the product folders, and captures the fifth, where the
    // common sources start.
    EXPECT_EQ(eval("package.path:match('^[^;]*;[^;]*;[^;]*;[^;]*;([^;]*)')"), dev.path() + "/src/lua_common/?.lua");
}

TEST_F(DeveloperSourceRootTest, DeclinesWhenTheTreeIsIncomplete)
{
    // The replaced print records its text in a global, which tells a silent refusal from one that
    // prints.
    run("PRODUCT_DIRECTORY = 'voltarium_kx4'; LUA_SRC_SOURCE_PATHS = 'src/lua_common/?.lua;'; "
        "print = function(...) printed = table.concat({...}, ' ') end");
    EXPECT_FALSE(orx::developer::RunDeveloperSourceRootChunk(L, dev.path()));
    EXPECT_EQ(eval("printed"), "nil");
    tree(true, false);
    EXPECT_FALSE(orx::developer::RunDeveloperSourceRootChunk(L, dev.path()));
    EXPECT_EQ(eval("printed"), "yoopsi");
    tree(true, true);
    // The tree is complete now, so the empty root alone causes this refusal.
    EXPECT_FALSE(orx::developer::RunDeveloperSourceRootChunk(L, ""));
    EXPECT_EQ(eval("package.path"), orx::kDefaultPackagePath);

    run("PRODUCT_DIRECTORY = nil");
    EXPECT_FALSE(orx::developer::RunDeveloperSourceRootChunk(L, dev.path()));
}

} // namespace
} // namespace lua_host_test
