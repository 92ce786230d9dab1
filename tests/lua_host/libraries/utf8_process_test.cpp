/*
 * Checks how Lua starts other programs: execute and popen, and the launch and reveal calls that
 * hand something to the desktop. The base fixture switches the standalone flag on, while the
 * plug-in and desktop fixtures pass false, under which execute and popen must refuse but launch
 * and reveal still work. Small shell scripts in the temporary folder stand in for real programs
 * and write what they received to a file, which the test reads afterwards. launch and reveal do
 * not wait for the opener, so their results are polled for with a time limit.
 */
#include <cerrno>
#include <chrono>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include <gtest/gtest.h>

#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

class Utf8ProcessTest : public HostStateTest
{
protected:
    // The default argument lets TEST_F construct the fixture without arguments; derived fixtures
    // pass false for plug-in behaviour.
    explicit Utf8ProcessTest(bool standalone = true) : standalone_(standalone)
    {
        lua_pushstring(L, folder.path().c_str());
        lua_setglobal(L, "root");
    }

    // An executable shell script in the temporary folder.
    std::string script(const std::string& relative, const std::string& body)
    {
        // The first line lets the system execute the file directly, which matters because execute
        // goes through no shell of its own.
        const std::string path = folder.write(relative, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // What a background process has written to the file once it holds `expected`, or after a few seconds.
    static std::string awaitContent(const std::string& path, const std::string& expected)
    {
        // At most 250 waits of 20 ms, about five seconds. The comparison is with the whole
        // content, so a half-written file keeps the loop going.
        for (int i = 0; i < 250 && TempFolder::read(path) != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Read once more, so that after a timeout the caller's failure message shows what did
        // arrive.
        return TempFolder::read(path);
    }

    StandaloneFlag standalone_; // commands run in the standalone program only
    TempFolder folder;
};

TEST_F(Utf8ProcessTest, ExecuteRunsTheProgramWithItsArgumentsAsWritten)
{
    // A program in a folder with a blank in its name that lists its arguments, one per line, and exits with 3.
    const std::string program =
        script("my tools/list args", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\nexit 3\n");
    ScopedEnv out("OUT", folder.path("args.txt").c_str());
    lua_pushstring(L, program.c_str());
    lua_setglobal(L, "program");
    // The quoted path holds a blank and must stay one word. Adjacent quoted parts join, so 'it''s'
    // arrives as its, while $(id), ;x and |y reach the program as plain text because no shell
    // reads the line. The 3 is the script's exit code.
    EXPECT_EQ(eval(R"(os.execute('"' .. program .. [[" "two words" 'it''s' 'a "quoted" word' $(id) ;x |y]]))"), "3");
    EXPECT_EQ(TempFolder::read(folder.path("args.txt")), "two words\nits\na \"quoted\" word\n$(id)\n;x\n|y\n");
}

TEST_F(Utf8ProcessTest, ExecuteReportsWhatBecameOfTheProcess)
{
    EXPECT_EQ(eval("select('#', utf8.execute())"), "0");
    // A bare name is looked up on the PATH.
    EXPECT_EQ(eval("utf8.execute('true')"), "0");
    EXPECT_EQ(eval("utf8.execute('sh -c \"exit 7\"')"), "7");
    // Ended by a signal: no exit code.
    EXPECT_EQ(
        eval("select('#', utf8.execute('sh -c \"kill -9 $$\"')) .. tostring(utf8.execute('sh -c \"kill -9 $$\"'))"),
        "1nil");
    // A program that cannot be started gives nil and errno (2, ENOENT) to Lua and a complaint on
    // stderr. The expression runs the command twice, so the complaint is searched for rather than
    // compared whole.
    testing::internal::CaptureStderr();
    EXPECT_EQ(eval("table.concat({tostring(select(1, utf8.execute('/no/such/program --x'))), "
                   "select(2, utf8.execute('/no/such/program --x'))}, ' ')"),
              "nil 2");
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("CreateProcessW failed.\n/no/such/program --x\n"), std::string::npos) << complaint;
}

TEST_F(Utf8ProcessTest, ExecuteHandsTheChildNoDescriptorButTheStandardStreams)
{
    const std::string program = script("fds", "ls /proc/$$/fd > \"$OUT\"\n");
    ScopedEnv out("OUT", folder.path("fds.txt").c_str());
    // A descriptor the host holds open, numbered far from any the shell opens itself.
    const int opened = ::open(program.c_str(), O_RDONLY);
    // F_DUPFD picks the lowest free number from 200 up and leaves close-on-exec off, so a child
    // would inherit the descriptor unless execute prevents it.
    const int extra = ::fcntl(opened, F_DUPFD, 200);
    ::close(opened);
    ASSERT_GE(extra, 200);
    lua_pushstring(L, program.c_str());
    lua_setglobal(L, "program");
    EXPECT_EQ(eval("utf8.execute(program)"), "0");
    ::close(extra);
    const std::string listing = TempFolder::read(folder.path("fds.txt"));
    // Finding stderr first proves that the listing was really written; without that, the absence
    // of the extra descriptor would show nothing. The newlines on both sides keep a number from
    // matching inside a longer one.
    EXPECT_NE(listing.find("\n2\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("\n" + std::to_string(extra) + "\n"), std::string::npos) << listing;
}

TEST_F(Utf8ProcessTest, PopenKeepsItsShell)
{
    // Unlike execute, popen passes the line to a shell, so the pipe between echo and tr works.
    EXPECT_EQ(eval("(function() local p = utf8.popen('echo hi | tr a-z A-Z'); local s = p:read('*a'); "
                   "return s .. tostring(p:close()) end)()"),
              "HI\ntrue");
    // close() waits for cat to end, so the file is complete when it is read below.
    ASSERT_EQ(run("local p = io.popen('cat > \"' .. root .. '/piped.txt\"', 'w'); p:write('sent'); p:close()"), "");
    EXPECT_EQ(TempFolder::read(folder.path("piped.txt")), "sent");
    // 22 is EINVAL: a stream is opened for reading or for writing, not both.
    EXPECT_EQ(eval("select(3, utf8.popen('true', 'rw'))"), "22");
}

class PlugInProcessTest : public Utf8ProcessTest
{
protected:
    PlugInProcessTest() : Utf8ProcessTest(false) {}
};

TEST_F(PlugInProcessTest, PopenAndExecuteStartNothingInAHost)
{
    // touch would create this file, so its absence at the end shows that none of the calls below
    // started a process.
    const std::string witness = folder.path("ran.txt");
    lua_pushstring(L, witness.c_str());
    lua_setglobal(L, "witness");
    // The three values are nil, a message that names the command, and 1, which is EPERM.
    EXPECT_EQ(eval("table.concat({tostring(select(1, utf8.popen('touch ' .. witness))), "
                   "select(2, utf8.popen('touch ' .. witness)), select(3, utf8.popen('touch ' .. witness))}, ' | ')"),
              "nil | touch " + witness + ": a plug-in starts no process in its host | 1");
    EXPECT_EQ(eval("select(2, io.popen('touch ' .. witness, 'w'))"),
              "touch " + witness + ": a plug-in starts no process in its host");
    testing::internal::CaptureStderr();
    EXPECT_EQ(eval("table.concat({tostring(select(1, os.execute('touch ' .. witness))), "
                   "select(2, utf8.execute('touch ' .. witness))}, ' ')"),
              "nil 1");
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("a plug-in starts no process in its host.\ntouch " + witness + "\n"), std::string::npos)
        << complaint;
    EXPECT_EQ(eval("select('#', utf8.execute())"), "0");
    EXPECT_FALSE(fs::exists(witness));
}

TEST_F(PlugInProcessTest, ChdirAndExitLeaveTheHostsProcessAsItIs)
{
    const fs::path before = fs::current_path();
    // pcall calls chdir directly, with no Lua line in between, so the message carries no "test:1:"
    // position.
    EXPECT_EQ(eval("select(2, pcall(utf8.chdir, root))"),
              "Can't change directory to " + folder.path() + ": a plug-in changes no working folder of its host.");
    EXPECT_EQ(fs::current_path(), before);
    // The refusal is an ordinary Lua error, which pcall can catch; a real exit would end the test
    // program here.
    EXPECT_EQ(eval("select(2, pcall(os.exit, 3))"), "os.exit: a plug-in does not end its host's process");
    EXPECT_EQ(eval("os.setlocale()"), "C") << "the other os functions stay as they were";
}

// Opening a page or a folder is what a user asks of the editor, in a plug-in too.
class DesktopTest : public Utf8ProcessTest
{
protected:
    DesktopTest() : Utf8ProcessTest(false), path_("PATH", nullptr)
    {
        // A stand-in for the desktop's opener that records its arguments.
        script("bin/xdg-open", "printf '%s|' \"$#\" \"$@\" >> \"" + folder.path("opened.txt") + "\"\n");
        // The fake opener's folder comes first so that it hides an installed one; the system
        // folders stay for the shell and its tools. path_ is constructed before this body, so this
        // value is the one that holds during the test.
        setenv("PATH", (folder.path("bin") + ":/usr/bin:/bin").c_str(), 1);
    }

    ScopedEnv path_;
};

TEST_F(DesktopTest, LaunchOpensExistingDocumentsAndWebAddressesOnly)
{
    folder.write("song notes.txt", "");
    // launch answers false even when it opens something, so only the log tells. The leading 1 in
    // the log is the argument count: the second Lua argument is not passed on.
    EXPECT_EQ(eval("utf8.launch('https://example.org/manual?page=1&x=2', 'ignored')"), "false");
    const std::string log = folder.path("opened.txt");
    EXPECT_EQ(awaitContent(log, "1|https://example.org/manual?page=1&x=2|"),
              "1|https://example.org/manual?page=1&x=2|");
    EXPECT_EQ(eval("utf8.launch(root .. '/song notes.txt')"), "false");
    const std::string both = "1|https://example.org/manual?page=1&x=2|1|" + folder.path("song notes.txt") + "|";
    EXPECT_EQ(awaitContent(log, both), both);

    // With the old log gone, any new one would mean that a refused target was opened.
    fs::remove(folder.path("opened.txt"));
    EXPECT_EQ(eval("utf8.launch('--help')"), "false");
    EXPECT_EQ(eval("utf8.launch('javascript:alert(1)')"), "false");
    EXPECT_EQ(eval("utf8.launch(root .. '/missing.txt; rm -rf ~')"), "false");
    // An opening that must not happen cannot be polled for, so the test allows a fixed time for
    // one to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(folder.path("opened.txt")));
}

TEST_F(DesktopTest, RevealShowsTheFolderOfAFile)
{
    folder.write("presets/bass.patch", "");
    // A file opens the folder that holds it, while a folder opens itself, so both calls log the
    // same text.
    EXPECT_EQ(eval("utf8.reveal(root .. '/presets/bass.patch')"), "true");
    const std::string shown = "1|" + folder.path("presets") + "|";
    EXPECT_EQ(awaitContent(folder.path("opened.txt"), shown), shown);
    EXPECT_EQ(eval("utf8.reveal(root .. '/presets')"), "true");
    EXPECT_EQ(awaitContent(folder.path("opened.txt"), shown + shown), shown + shown);
    EXPECT_EQ(eval("utf8.reveal(root .. '/missing')"), "false");
}

TEST_F(DesktopTest, OpeningLeavesNoChildAndWaitsForNoDesktop)
{
    // A desktop that takes its time, given an address that a shell would read as commands.
    script("bin/xdg-open", "sleep 3\nprintf '%s|' \"$#\" \"$@\" >> \"" + folder.path("opened.txt") + "\"\n");
    const std::string address = "https://example.org/?q=$(touch x)`touch y`\"';z";
    lua_pushstring(L, address.c_str());
    lua_setglobal(L, "address");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(eval("utf8.reveal(address)"), "true");
    // The opener sleeps for three seconds, so a reveal that waited for it would miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The shell that started the opener has been reaped, and the opener is no child of this process.
    errno = 0;
    // With a child still running this would return 0, and with an unreaped one its process id; -1
    // with ECHILD means there is neither.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const std::string opened = "1|" + address + "|";
    // Up to eight seconds instead of awaitContent's five, to leave room for the opener's sleep.
    for (int i = 0; i < 400 && TempFolder::read(folder.path("opened.txt")) != opened; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TempFolder::read(folder.path("opened.txt")), opened);
}

TEST_F(DesktopTest, RevealSaysSoWithoutAnOpener)
{
    folder.write("presets/bass.patch", "");
    // No opener can be found in this folder, which does not exist. reveal must report that even
    // though it does not wait for an opener that does start.
    setenv("PATH", folder.path("nothing").c_str(), 1);
    EXPECT_EQ(eval("utf8.reveal(root .. '/presets/bass.patch')"), "false");
    EXPECT_EQ(eval("utf8.launch(root .. '/presets/bass.patch')"), "false");
}

} // namespace
} // namespace lua_host_test
