/*
 * Checks which ways of loading Lua code accept precompiled chunks. The fixture makes one chunk
 * with string.dump, held both as a Lua global and as a C++ string, and the tests feed it to the
 * script loaders, the native run functions and require. Script loaders and native texts must
 * refuse it with one fixed message, while LoadInstalledChunk and modules below the folder given to
 * SetInstallationFolder accept it. The remaining tests make sure source text still loads and
 * native libraries do not.
 */
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lua_host/chunks/code_loading.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

// The part of the message the loaders share; the tests put the chunk name and ": " in front of it.
constexpr const char* kRefused = "precompiled chunks load only from the installation folder";

class CodeLoadingTest : public HostStateTest
{
protected:
    CodeLoadingTest()
    {
        // A precompiled chunk, as a file would hold it, and its text twin.
        run("chunk = string.dump(function() return 'from chunk' end)");
        lua_getglobal(L, "chunk");
        // The length comes from lua_objlen because a chunk contains zero bytes, at which a plain C
        // string would end.
        chunk = lua_tostring(L, -1) != nullptr ? std::string(lua_tostring(L, -1), lua_objlen(L, -1)) : "";
        lua_pop(L, 1);
    }

    // Independent of the Lua global of the same name, which one of the tests sets to nil.
    std::string chunk;
    TempFolder folder;
};

TEST_F(CodeLoadingTest, StringDumpWritesTheSystemFormat)
{
    // Guards the read of byte 8 below.
    ASSERT_GE(chunk.size(), 12u);
    EXPECT_EQ(chunk[8], 4); // 4-byte string lengths
    EXPECT_EQ(eval("pcall(string.dump, print)"), "false");
    ASSERT_EQ(orx::LoadInstalledChunk(L, chunk.data(), chunk.size(), "=installed"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "from chunk");
}

TEST_F(CodeLoadingTest, EveryScriptLoaderRefusesPrecompiledChunks)
{
    const std::string file = folder.write("chunk.lua", chunk);
    // The chunk starts on the second line here, so a check of the file's first byte alone would
    // miss it.
    const std::string hashLine = folder.write("hash.lua", "#!/usr/bin/lua\n" + chunk);
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "file");
    lua_pushstring(L, hashLine.c_str());
    lua_setglobal(L, "hashLine");

    // Without a name loadstring names the chunk after its own text, and a text starting with the
    // escape byte is shown as "binary string".
    EXPECT_EQ(eval("select(2, loadstring(chunk))"), std::string("binary string: ") + kRefused);
    EXPECT_EQ(eval("select(2, loadstring(chunk, '=named'))"), std::string("named: ") + kRefused);
    // The reader returns the chunk once and then nil, which ends the input. It clears the global
    // on the way, so the checks that need the global have to come before this one.
    EXPECT_EQ(eval("select(2, load(function() local c = chunk; chunk = nil; return c end))"),
              std::string("(load): ") + kRefused);
    // loadfile is utf8.loadfile once the built-ins are replaced, which hands the file's text to loadstring.
    EXPECT_EQ(eval("select(2, loadfile(file))"), std::string("binary string: ") + kRefused);
    EXPECT_EQ(eval("select(2, pcall(dofile, file))"), file + ": " + kRefused);
    EXPECT_EQ(eval("select(2, pcall(dofile, hashLine))"), hashLine + ": " + kRefused);

    // Native texts are source only as well.
    EXPECT_FALSE(orx::RunLuaString(L, chunk));
    EXPECT_TRUE(orx::RunLuaChunkLocked(L, nullptr, chunk).failed);
}

TEST_F(CodeLoadingTest, SourceTextStillLoadsEverywhere)
{
    const std::string file =
        folder.write("text.lua", "#!/usr/bin/lua\nreturn select('#', ...), debug.getinfo(1, 'l').currentline");
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "file");
    EXPECT_EQ(eval("loadstring('return 1 + 1')()"), "2");
    // The wrapped coroutine is the reader: it delivers "return ", then "3", then nothing, and the
    // joined text "return 3" is compiled.
    EXPECT_EQ(eval("load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('3') end))()"), "3");
    // dofile skips a first line starting with '#', which still counts.
    EXPECT_EQ(eval("select(2, dofile(file))"), "2");
    EXPECT_EQ(eval("select(2, pcall(load, function() return {} end))"), "reader function must return a string");
    EXPECT_EQ(eval("select(2, pcall(dofile, '/no/such/file.lua'))"),
              "cannot open /no/such/file.lua: No such file or directory");
}

TEST_F(CodeLoadingTest, ModulesLoadPrecompiledOnlyFromTheInstallationFolder)
{
    const std::string installed = folder.path("install");
    const std::string elsewhere = folder.path("elsewhere");
    // The text and the chunk return different strings, so the result of require tells which file
    // was loaded.
    folder.write("install/lua/both.lua", "return 'text'");
    folder.write("install/lua/both.lbin", chunk);
    folder.write("install/lua/onlybinary.lua", chunk);
    folder.write("elsewhere/outside.lua", "return 'outside text'");
    folder.write("elsewhere/outside.lbin", chunk);
    folder.write("elsewhere/crafted.lua", chunk);
    orx::SetInstallationFolder(L, installed);
    const std::string path = installed + "/lua/?.lua;" + elsewhere + "/?.lua";
    lua_getglobal(L, "package");
    lua_pushstring(L, path.c_str());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);

    // The ".lbin" beside the ".lua" wins inside the installation, although the path names only
    // ".lua" files.
    EXPECT_EQ(eval("require 'both'"), "from chunk");
    // Here the chunk sits in the ".lua" file itself, so inside the installation the contents count
    // and not the extension.
    EXPECT_EQ(eval("require 'onlybinary'"), "from chunk");
    // Outside the installation a ".lbin" is not looked for, and a chunk in a ".lua" is refused.
    EXPECT_EQ(eval("require 'outside'"), "outside text");
    EXPECT_EQ(eval("select(2, pcall(require, 'crafted'))"), "error loading module 'crafted' from file '" + elsewhere +
                                                                "/crafted.lua':\n\t" + elsewhere +
                                                                "/crafted.lua: " + kRefused);
}

TEST_F(CodeLoadingTest, AFolderBesideTheInstallationIsNotInsideIt)
{
    // "install2" begins with "install", so comparing the bare text of the paths would wrongly
    // place this file inside.
    folder.write("install2/evil.lua", chunk);
    orx::SetInstallationFolder(L, folder.path("install"));
    EXPECT_FALSE(orx::IsInInstallationFolder(L, folder.path("install2/evil.lua")));
    // Nothing was written under this path, so the answer cannot depend on the file existing.
    EXPECT_TRUE(orx::IsInInstallationFolder(L, folder.path("install/a/b.lua")));
    EXPECT_FALSE(orx::IsInInstallationFolder(L, folder.path("install")));
}

TEST_F(CodeLoadingTest, NativeModulesCannotBeLoaded)
{
    EXPECT_EQ(eval("select(2, package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'puts'))"),
              "dynamic libraries not enabled; check your Lua installation");
    // require gathers the failures of its searchers into one message. The dots of the module name
    // become slashes in the file tried, and the native searcher adds its own line.
    const std::string message = eval("select(2, pcall(require, 'no.such.module'))");
    EXPECT_NE(message.find("no file './no/such/module.lua'"), std::string::npos) << message;
    EXPECT_NE(message.find("dynamic libraries not enabled; check your Lua installation"), std::string::npos);
}

} // namespace
} // namespace lua_host_test
