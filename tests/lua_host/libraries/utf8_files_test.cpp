/*
 * Checks the file functions of the Lua `utf8` table against a real temporary folder. The fixture
 * publishes that folder's path as the Lua global `root`; a test then runs a chunk with run(),
 * which gives back the error text, or evaluates an expression with eval(), which gives back its
 * first value as text. What Lua reports is compared with what C++ sees on disk through TempFolder,
 * `fs` or stat(). The working folder and the environment belong to the whole process, so tests
 * that change them must not let the change leak into later ones.
 */
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/os/os_known_folders.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

class Utf8FilesTest : public HostStateTest
{
protected:
    Utf8FilesTest()
    {
        // folder is a member, so it exists before this body runs, and the base class has already
        // made L.
        lua_pushstring(L, folder.path().c_str());
        lua_setglobal(L, "root");
    }

    TempFolder folder;
};

TEST_F(Utf8FilesTest, OpenGivesIoFileHandles)
{
    // closed, lines, rest and kind are left global because the eval() calls below run as separate
    // chunks and could not see locals. seek('set', 5) skips "line ", so rest starts at "one".
    EXPECT_EQ(run("local f = assert(utf8.open(root .. '/été.txt', 'wb'))\n"
                  "assert(io.type(f) == 'file')\n"
                  "f:write('line one\\n', 2, '\\n')\n"
                  "closed = f:close()\n"
                  "lines = {}\n"
                  "for l in io.open(root .. '/été.txt'):lines() do lines[#lines + 1] = l end\n"
                  "local g = utf8.open(root .. '/été.txt')\n"
                  "g:seek('set', 5)\n"
                  "rest = g:read('*a')\n"
                  "g:close()\n"
                  "kind = io.type(g)"),
              "");
    EXPECT_EQ(eval("closed"), "true");
    EXPECT_EQ(eval("table.concat(lines, '|')"), "line one|2");
    EXPECT_EQ(eval("rest"), "one\n2\n");
    EXPECT_EQ(eval("kind"), "closed file");
    EXPECT_EQ(TempFolder::read(folder.path("été.txt")), "line one\n2\n");
}

TEST_F(Utf8FilesTest, FailuresComeBackAsNilMessageAndErrorNumber)
{
    const std::string missing = folder.path("missing/file.txt");
    EXPECT_EQ(eval("select('#', utf8.open(root .. '/missing/file.txt'))"), "3");
    EXPECT_EQ(eval("select(2, utf8.open(root .. '/missing/file.txt'))"), missing + ": No such file or directory");
    // The third value is errno, here ENOENT.
    EXPECT_EQ(eval("select(3, utf8.open(root .. '/missing/file.txt'))"), "2");
    EXPECT_EQ(eval("select(2, utf8.remove(root .. '/missing/file.txt'))"), missing + ": No such file or directory");
    // The message names the source path, not the target.
    EXPECT_EQ(eval("select(2, utf8.rename(root .. '/missing/file.txt', root .. '/x'))"),
              missing + ": No such file or directory");
}

TEST_F(Utf8FilesTest, RemoveRenameAndMkdir)
{
    folder.write("a.txt", "A");
    EXPECT_EQ(eval("utf8.rename(root .. '/a.txt', root .. '/b.txt')"), "true");
    EXPECT_EQ(TempFolder::read(folder.path("b.txt")), "A");
    EXPECT_EQ(eval("utf8.remove(root .. '/b.txt')"), "true");
    EXPECT_FALSE(fs::exists(folder.path("b.txt")));
    EXPECT_EQ(eval("utf8.mkdir(root .. '/new')"), "true");
    EXPECT_TRUE(fs::is_directory(folder.path("new")));
    // A folder that already exists counts as a failure, and missing parents are not created.
    EXPECT_EQ(eval("utf8.mkdir(root .. '/new')"), "false");
    EXPECT_EQ(eval("utf8.mkdir(root .. '/no/parent')"), "false");
}

TEST_F(Utf8FilesTest, StatDescribesFilesAndFoldersOfAnySize)
{
    folder.write("small.txt", "12345");
    // A sparse file above 4 GiB: the size must not wrap at 32 bits.
    const std::string big = folder.path("big.bin");
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The result is kept and asserted later, so that the descriptor is closed before ASSERT_TRUE
    // can leave the test. Cut to 32 bits, this size would read 705032704.
    const bool sized = ::ftruncate(fd, 5'000'000'000LL) == 0;
    ::close(fd);
    ASSERT_TRUE(sized);

    EXPECT_EQ(eval("utf8.stat(root .. '/small.txt').type"), "regular");
    EXPECT_EQ(eval("utf8.stat(root .. '/small.txt').size"), "5");
    EXPECT_EQ(eval("string.format('%.0f', utf8.stat(root .. '/big.bin').size)"), "5000000000");
    EXPECT_EQ(eval("utf8.stat(root).type"), "directory");
    EXPECT_EQ(eval("utf8.stat('/dev/null').type"), "character special");
    // A missing path gives no value at all, which differs from one nil.
    EXPECT_EQ(eval("select('#', utf8.stat(root .. '/missing'))"), "0");

    // The keyword is needed because stat also names the function called below.
    struct stat info
    {};
    ASSERT_EQ(::stat(folder.path("small.txt").c_str(), &info), 0);
    EXPECT_EQ(eval("utf8.stat(root .. '/small.txt').modificationTime"), std::to_string(info.st_mtime));
    EXPECT_EQ(eval("utf8.stat(root .. '/small.txt').accesTime"), std::to_string(info.st_atime));
    // struct stat has no creation time on Linux, so the value is held against the clock with ten
    // minutes of slack.
    EXPECT_EQ(eval("math.abs(utf8.stat(root .. '/small.txt').creationTime - os.time()) < 600"), "true");
}

TEST_F(Utf8FilesTest, DirListsFilesAndFoldersApart)
{
    folder.write("one.txt", "");
    folder.write(".hidden", "");
    folder.write("sub/inner.txt", "");
    fs::create_directory(folder.path("empty"));
    // Sorted because a folder may be read in any order. inner.txt must not turn up: only the top
    // level is listed.
    ASSERT_EQ(run("files, folders = utf8.dir(root)\n"
                  "table.sort(files) table.sort(folders)"),
              "");
    EXPECT_EQ(eval("table.concat(files, ',')"), ".hidden,one.txt");
    EXPECT_EQ(eval("table.concat(folders, ',')"), "empty,sub");
    EXPECT_EQ(eval("files.root == root .. '/' and folders.root == root .. '/'"), "true");

    ASSERT_EQ(run("f2, d2, err = utf8.dir(root .. '/missing')"), "");
    // On failure both tables still come back, empty but with their root set, followed by errno:
    // "0", "0", the path with its slash, then 2.
    EXPECT_EQ(eval("#f2 .. #d2 .. f2.root .. ' ' .. err"), "00" + folder.path("missing") + "/ 2");

    // The current folder by default (the standalone program's: a plug-in changes no working folder of its host).
    const StandaloneFlag standalone(true);
    const fs::path before = fs::current_path();
    ASSERT_EQ(run("utf8.chdir(root .. '/sub') f3 = utf8.dir()"), "");
    EXPECT_EQ(eval("f3[1] .. ' ' .. f3.root"), "inner.txt ./");
    fs::current_path(before);
}

TEST_F(Utf8FilesTest, ChdirAndPwd)
{
    const StandaloneFlag standalone(true);
    const fs::path before = fs::current_path();
    EXPECT_EQ(run("utf8.chdir(root)"), "");
    EXPECT_EQ(eval("utf8.pwd()"), folder.path());
    EXPECT_EQ(run("utf8.chdir(root .. '/nowhere')"),
              "test:1: Can't change directory to " + folder.path("nowhere") + ".");
    fs::current_path(before);
}

TEST_F(Utf8FilesTest, GetenvAnswersKnownFoldersFirst)
{
    // A decoy: the known folder has to win over the variable of the same name.
    ScopedEnv programFiles("PROGRAMFILES", "/somewhere/else");
    ScopedEnv config("XDG_CONFIG_HOME", folder.path("config").c_str());
    ScopedEnv mixed("Voltarium_Mixed_Case", "value");
    const std::string root = kx4::os::InstallDataRoot();
    EXPECT_EQ(eval("utf8.getenv('programfiles')"), root);
    EXPECT_EQ(eval("utf8.getenv('PROGRAMFILES(X86)')"), root);
    EXPECT_EQ(eval("utf8.getenv('CommonProgramFiles')"), root + "/Common Files");
    EXPECT_EQ(eval("utf8.getenv('APPDATA')"), folder.path("config"));
    EXPECT_EQ(eval("utf8.getuserdatapath()"), folder.path("config"));
    EXPECT_EQ(eval("utf8.getenv('Voltarium_Mixed_Case')"), "value");
    // Known names match in any case, but other variables keep the case-sensitive lookup of the
    // platform.
    EXPECT_EQ(eval("select('#', utf8.getenv('VOLTARIUM_MIXED_CASE'))"), "0");

    // This code is linked into the test program.
    const std::string program = fs::canonical("/proc/self/exe").string();
    EXPECT_EQ(eval("utf8.getenv('MODULEPATH') .. '/' .. utf8.getenv('MODULENAME')"), program);
    EXPECT_EQ(eval("utf8.getenv('MODULEBASENAME')"), "");
}

TEST_F(Utf8FilesTest, WithoutAnyConfigurationFolderAppDataIsAbsent)
{
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(eval("select('#', utf8.getenv('APPDATA'))"), "0");
    EXPECT_EQ(eval("utf8.getuserdatapath()"), "");
    // With HOME back, the folder falls back to .config below it. Locals are destroyed in reverse
    // order, so homeAgain goes before home.
    ScopedEnv homeAgain("HOME", "/home/player");
    EXPECT_EQ(eval("utf8.getuserdatapath()"), "/home/player/.config");
}

TEST_F(Utf8FilesTest, LoadfileReadsTextOnly)
{
    folder.write("script.lua", "return 40 + 2");
    EXPECT_EQ(eval("utf8.loadfile(root .. '/script.lua')()"), "42");
    EXPECT_EQ(eval("select(2, utf8.loadfile(root .. '/none.lua'))"),
              folder.path("none.lua") + ": No such file or directory");
}

} // namespace
} // namespace lua_host_test
