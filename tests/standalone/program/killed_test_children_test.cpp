// What a test starts ends with it, also when the test's process is killed, as CTest kills a test on its time-out:
// its JACK server (which leaves the test's process group, so that killing the group does not reach it), the program
// it started, and a dialog program the framework started. The test runs itself a second time as the test to kill:
// that one starts the three, says so, and waits to be killed.

// First: the framework's headers, which Xlib's macros (program_process.h) would break.
#include "standalone_fixture.h"

#include "program_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace standalone_test
{
namespace
{

constexpr const char* kReadyVariable = "VOLTARIUM_KILLED_TEST_READY";

/** A process's state letter and start time (clock ticks since boot) from /proc; empty when it is gone. */
std::string StateAndStart(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name, in parentheses, may hold spaces: the fields are counted from its end.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::vector<std::string> field;
    for (std::string item; fields >> item && field.size() < 20;)
        field.push_back(item);
    // Field 3 is the state, 22 the start time; here they are the 1st and the 20th after the name.
    return field.size() == 20 ? field[0] + " " + field[19] : std::string();
}

/** The parent of a process, or 0 when it is gone. */
pid_t ParentOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

/** Every process below `ancestor`, with what identifies it: its command line, and its start time (a number freed
    may be taken by a new process). */
std::map<pid_t, std::pair<std::string, std::string>> Descendants(pid_t ancestor)
{
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            parents[static_cast<pid_t>(std::stol(name))] = ParentOf(static_cast<pid_t>(std::stol(name)));
    }
    std::map<pid_t, std::pair<std::string, std::string>> found;
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if ((parent == ancestor || found.count(parent) != 0) && found.count(pid) == 0)
            {
                std::string command = ReadWhole("/proc/" + std::to_string(pid) + "/cmdline");
                std::replace(command.begin(), command.end(), '\0', ' ');
                found[pid] = {command, StateAndStart(pid)};
                grew = true;
            }
    }
    return found;
}

/** Whether the process is gone: no longer there, a zombie, or another process under its number. */
bool Gone(pid_t pid, const std::string& stateAndStart)
{
    const std::string now = StateAndStart(pid);
    return now.empty() || now[0] == 'Z' || now.substr(now.find(' ')) != stateAndStart.substr(stateAndStart.find(' '));
}

/** The test to kill: a JACK server, the program and a dialog program, then a file that says they run, then a wait
    that only the kill ends. */
[[noreturn]] void StartChildrenAndWait(const std::string& ready)
{
    JackServer jack(2);
    const std::string output = ready + ".program";
    // The program is killed while it starts: with the real libjack, a kill inside its first client open can leave
    // the lock of JACK's shared database held, and every later JACK client of the machine waiting on it. Its JACK
    // is one that never answers, and so never takes that lock.
    ProgramProcess program(
        Environment({"ORX_", "JACK_", "LD_LIBRARY_PATH="}, {"ORX_LOAD_FROM_BUILD_DIRECTORY=1", "JACK_NO_START_SERVER=1",
                                                            "LD_LIBRARY_PATH=" VOLTARIUM_NEVER_ANSWERING_JACK_DIR}),
        output, ProgramProcess::Output::Replace);
    // The framework's way of starting the desktop's dialog; the zenity first on PATH is the test launcher's, which
    // never answers.
    juce::ChildProcess dialog;
    const bool dialogStarted = dialog.start(juce::StringArray{"zenity", "--file-selection"}, 0);
    std::ofstream(ready + ".part") << jack.isRunning() << program.started() << dialogStarted << "\n";
    std::filesystem::rename(ready + ".part", ready);
    for (;;)
        pause();
}

TEST(WhatATestStarts, EndsWithTheTestWhenItsProcessIsKilled)
{
    if (const char* ready = std::getenv(kReadyVariable); ready != nullptr)
        StartChildrenAndWait(ready);

    const OwnFolder folder("kx4_killed_test");
    const std::string ready = folder.path() + "/ready";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=WhatATestStarts.EndsWithTheTestWhenItsProcessIsKilled";
    std::vector<std::string> environment = Environment({kReadyVariable}, {std::string(kReadyVariable) + "=" + ready});
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    pid_t test = -1;
    ASSERT_EQ(posix_spawn(&test, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    const bool started = WaitUntil([&] { return std::filesystem::exists(ready) || waitpid(test, nullptr, WNOHANG) != 0; },
                                   60000);
    const auto children = Descendants(test);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(started && std::filesystem::exists(ready)) << "the test to kill did not start its children";
    EXPECT_EQ(ReadWhole(ready), "111\n") << "JACK server, program, dialog: which of them started (1)";
    std::string commands;
    for (const auto& [pid, child] : children)
        commands += child.first + "| ";
    EXPECT_NE(commands.find("jackd"), std::string::npos) << commands;
    EXPECT_NE(commands.find(VOLTARIUM_STANDALONE_PROGRAM), std::string::npos) << commands;
    EXPECT_NE(commands.find("sleep infinity"), std::string::npos) << commands;

    // Each must end soon after its test; what is left is listed, and ended here so that it leaves no trace.
    std::string left;
    WaitUntil(
        [&] {
            left.clear();
            for (const auto& [pid, child] : children)
                if (!Gone(pid, child.second))
                    left += std::to_string(pid) + " " + child.first + "| ";
            return left.empty();
        },
        10000);
    EXPECT_EQ(left, "") << "children of the killed test still run";
    for (const auto& [pid, child] : children)
        if (!Gone(pid, child.second))
            kill(pid, SIGKILL);
}

} // namespace
} // namespace standalone_test
