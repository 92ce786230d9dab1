/*
 * Exercises the whole set-up of an instance's Lua state: prelude and host values, the support
 * script and its precompiled sibling, and the environment switches of developer builds. A test
 * writes scripts into a temporary install folder, calls create, and inspects the globals left
 * behind. The fixture closes only the state that L holds at the end, so a test that creates
 * several must close the earlier ones itself.
 */
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "core/standalone_flag.h"
#include "lua_host/state/build_prelude.h"
#include "lua_host/state/init_lua_state.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_state.h"
#include "lua_host/state/support_script.h"
#include "lua_host/support/chunk_files.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

// An instance's state made the way the synth controller makes it: tagged, locked, set up, then synth_controller.
class InstanceStateTest : public ::testing::Test
{
protected:
    ~InstanceStateTest() override
    {
        // L is null when a test closed its state itself. The state goes before the mutex, because
        // it still carries the handle.
        if (L != nullptr)
            CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    // The lock is held for the set-up only and released on return, so later calls such as
    // RunLuaChunkLocked take it afresh.
    void create(const std::string* supportPath, const orx::HostText* hostText = nullptr)
    {
        L = NewTaggedLuaState(&owner, lock);
        orx::ScopedMutexLock hold(lock);
        orx::InitLuaState(L, supportPath, hostText);
    }

    // Goes through the script's tostring, so nil reads as "nil" and a boolean as "true" or
    // "false"; lua_tostring alone returns a null pointer for those, which std::string cannot be
    // built from. The lua_insert puts the function below its argument, the order lua_call needs.
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    int owner = 0;
    orx::MutexHandle lock = orx::MutexNew();
    lua_State* L = nullptr;
    TempFolder install;
};

TEST_F(InstanceStateTest, LoadsTheInstalledSupportScriptAndModulesPreferringPrecompiledFiles)
{
    install.write("support.lua", "SUPPORT = 'text'");
    // Only the precompiled version puts the install's lua folder on package.path, so the require
    // calls below depend on this file having run.
    install.write("support.lbin", Precompile("SUPPORT = 'precompiled'\n"
                                             "package.path = [[" +
                                             install.path() + "/lua/?.lua;]] .. package.path"));
    install.write("lua/synth_controller.lua", "return 'text controller'");
    // The search path names only ?.lua, so finding this file shows that the .lbin sibling is tried
    // first. The voice module has no such sibling and loads as text.
    install.write("lua/synth_controller.lbin",
                  Precompile("CONTROLLER_ARGUMENT = ...; return 'precompiled controller'"));
    install.write("lua/voice.lua", "return 'text voice'");
    ScopedEnv root("VOLTARIUM_TEST_INSTALL", install.path().c_str());

    const std::string supportPath = "$(VOLTARIUM_TEST_INSTALL)/support.lua";
    orx::HostText hostText{orx::BuildPrelude(Voltarium::BuildKind::kSynth), {}};
    // The quotes, closing long bracket and newline would break the value if it were spliced into
    // Lua source.
    hostText.Set("plugInHostName", "it's \"odd\" ]] \n host").Set("plugInFormat", "VST2");
    create(&supportPath, &hostText);
    ASSERT_TRUE(orx::RunLuaString(L, "require 'synth_controller'"));

    EXPECT_EQ(GetLuaStateOwner(L), &owner);
    EXPECT_EQ(orx::LuaGetLock(L), lock);
    EXPECT_EQ(global("SUPPORT"), "precompiled");
    // package.loaded keeps what the module's chunk returned, which tells the two controller files
    // apart.
    EXPECT_EQ(orx::RunLuaChunkLocked(L, lock, "return package.loaded.synth_controller").values.at(0).text,
              "precompiled controller");
    // require hands the module name to the chunk, where it arrives as "...".
    EXPECT_EQ(global("CONTROLLER_ARGUMENT"), "synth_controller");
    EXPECT_EQ(orx::RunLuaChunkLocked(L, lock, "return require 'voice'").values.at(0).text, "text voice");

    // The host text: the prelude ran as code, the host's answers arrived as values, whatever they hold.
    EXPECT_EQ(global("PRODUCT_DIRECTORY"), "voltarium_kx4");
    EXPECT_EQ(global("SYNTH_VERSION"), "true");
    EXPECT_EQ(global("EFFECT_VERSION"), "nil");
    EXPECT_EQ(global("NAME_SUFFIX"), " Synth");
    EXPECT_EQ(global("LUA_SRC_SOURCE_PATHS"), "src/lua_common/?.lua;src/lua_2/?.lua;");
    EXPECT_EQ(global("plugInHostName"), "it's \"odd\" ]] \n host");
    EXPECT_EQ(global("plugInFormat"), "VST2");
    EXPECT_EQ(global("ORX_IS_STANDALONE"), "false");
}

TEST_F(InstanceStateTest, TheTextScriptLoadsWhenThereIsNoPrecompiledOne)
{
    install.write("support.lua", "SUPPORT = 'text'");
    const std::string supportPath = install.path("support.lua");
    create(&supportPath);
    EXPECT_EQ(global("SUPPORT"), "text");
}

TEST_F(InstanceStateTest, EveryDotLuaOfThePathIsReplacedForThePrecompiledFile)
{
    // Folder and file name both contain ".lua", so the precompiled path is pack.lbin/support.lbin.
    // Replacing only the last one would give pack.lua/support.lbin, which does not exist here, and
    // the text script would run instead.
    install.write("pack.lua/support.lua", "SUPPORT = 'text'");
    install.write("pack.lbin/support.lbin", Precompile("SUPPORT = 'precompiled'"));
    const std::string supportPath = install.path("pack.lua/support.lua");
    create(&supportPath);
    EXPECT_EQ(global("SUPPORT"), "precompiled");
}

TEST_F(InstanceStateTest, PathsAreValuesNotCode)
{
    // Brackets that would end a long string in spliced source are just characters of a path.
    install.write("odd]]folder/support.lua", "SUPPORT = 'text'");
    const std::string supportPath = install.path("odd]]folder/support.lua");
    create(&supportPath);
    EXPECT_EQ(global("SUPPORT"), "text");
}

TEST_F(InstanceStateTest, SetUpCompletesWhateverGoesWrong)
{
    install.write("support.lua", "SUPPORT = 'partly'; error('support failed')");
    const std::string unknownName = "$(VOLTARIUM_NAME_WITHOUT_VALUE)/support.lua";
    const std::string failing = install.path("support.lua");
    orx::HostText brokenPrelude{"this is not Lua", {}};
    // Both rounds have a prelude that does not compile; the first adds a path whose variable has
    // no value, the second a support script that raises halfway.
    for (const std::string* path : {&unknownName, &failing})
    {
        create(path, &brokenPrelude);
        EXPECT_TRUE(orx::RunLuaString(L, "assert(utf8 and uuid and orx and socket and mime)"));
        EXPECT_EQ(global("ORX_IS_STANDALONE"), "false");
        // The next round's create overwrites L, and clearing it keeps the destructor from closing
        // the last state twice.
        CloseLuaState(L);
        L = nullptr;
    }
}

// Messages about a missing support script name the folder searched, not the path's "$(NAME)" form.
TEST_F(InstanceStateTest, TheExpandedSupportPathIsThePlaceSearched)
{
    ScopedEnv root("VOLTARIUM_TEST_INSTALL", install.path().c_str());
    const std::string unknown = "$(VOLTARIUM_NAME_WITHOUT_VALUE)/support.lua";
    create(&unknown);
    EXPECT_EQ(orx::ExpandSupportPath(L, "$(VOLTARIUM_TEST_INSTALL)/support.lua"), install.path() + "/support.lua");
    // A name without a value leaves the path as it was, placeholder included.
    EXPECT_EQ(orx::ExpandSupportPath(L, unknown), unknown);
    // The test does not set PROGRAMFILES, so it checks only the form of the result: no placeholder
    // left and a leading slash.
    const std::string program = orx::ExpandSupportPath(L, "$(PROGRAMFILES)/Orrexa/Voltarium KX-4/support.lua");
    EXPECT_EQ(program.find("$("), std::string::npos) << program;
    EXPECT_EQ(program.substr(0, 1), "/") << program;
}

TEST_F(InstanceStateTest, StandaloneProgramIsToldItsRole)
{
    Voltarium::SetStandaloneFlag(true);
    create(nullptr);
    // The flag lives outside the fixture and would reach later tests if left on. The global still
    // reads true afterwards, so its value was taken during set-up.
    Voltarium::SetStandaloneFlag(false);
    EXPECT_EQ(global("ORX_IS_STANDALONE"), "true");
}

TEST_F(InstanceStateTest, PrintGoesThroughDebugPrint)
{
    create(nullptr);
    testing::internal::CaptureStdout();
    orx::RunLuaString(L, "print('a', 1)");
    // A tab follows each argument, the last one too: 'a' and 1 give a, tab, 1, tab, newline. Stock
    // print puts tabs only between arguments.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\t1\t\n");
}

TEST_F(InstanceStateTest, DeveloperBuildsRunTheDeveloperChunkOnRequest)
{
    orx::HostText prelude{"PRODUCT_DIRECTORY = 'voltarium_kx4'", {}};
    {
        // An empty value counts as no request, although the variable exists.
        ScopedEnv request("ORX_LOAD_FROM_BUILD_DIRECTORY", "");
        testing::internal::CaptureStderr();
        create(nullptr, &prelude);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        CloseLuaState(L);
    }
    ScopedEnv request("ORX_LOAD_FROM_BUILD_DIRECTORY", "1");
    testing::internal::CaptureStderr();
    create(nullptr, &prelude);
    // Without LUA_SRC_SOURCE_PATHS the chunk says which paths it falls back to: it ran.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Missing LUA_SRC_SOURCE_PATHS global variable. Using src/lua_common/?.lua; instead.");
    // The scripts find the data folders the build assembles.
    const std::string dataRoot = global("PRODUCT_DATA_ROOT");
    EXPECT_NE(dataRoot.find("/products/voltarium_kx4/data"), std::string::npos) << dataRoot;
}

TEST_F(InstanceStateTest, DeveloperBuildsHonourLuaPath)
{
    ScopedEnv path("LUA_PATH", "/x/?.lua;;");
    create(nullptr);
    // Lua replaces ";;" in LUA_PATH with the default path between two semicolons, so "/x/?.lua;;"
    // becomes "/x/?.lua;", the default and a final ";".
    EXPECT_EQ(orx::RunLuaChunkLocked(L, nullptr, "return package.path").values.at(0).text,
              std::string("/x/?.lua;") + orx::kDefaultPackagePath + ";");
}

} // namespace
} // namespace lua_host_test
