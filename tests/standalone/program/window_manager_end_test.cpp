// The window manager a desktop test starts is gone when the test ends, also when it does not end on request: the
// test waits for it a few seconds, never until ctest's timeout, and says in one line that it ended it by force.

// First: Xlib, which the headers below include, makes "None" a macro that would rename one of its types.
#include <gtest/gtest.h>

#include "support/window_manager.h"
#include "wait_watch.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

#include <dirent.h>

namespace standalone_test
{
namespace
{

/** The openbox that this process started, found among its children; -1 when there is none. */
pid_t OwnOpenbox()
{
    pid_t found = -1;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return found;
    while (const dirent* entry = readdir(processes))
    {
        // /proc/<pid>/stat begins "<pid> (<name>) <state> <parent>".
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && name == "(openbox)" && parent == getpid())
            found = static_cast<pid_t>(std::atoi(pid.c_str()));
    }
    closedir(processes);
    return found;
}

/** Whether the process has a handler of its own for the signal (/proc/<pid>/status, "SigCgt:", a hex mask). */
bool CatchesSignal(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string field;
    while (status >> field)
        if (field == "SigCgt:")
        {
            std::string mask;
            status >> mask;
            return ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1u) != 0;
        }
    return false;
}

TEST(WindowManagerEnd, OneThatDoesNotEndOnRequestIsEndedByForceWithOneLineSaid)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    // One that ends on request is ended without a word.
    ::testing::internal::CaptureStderr();
    std::make_unique<kx4::testing::WindowManager>().reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    auto manager = std::make_unique<kx4::testing::WindowManager>();
    ASSERT_TRUE(manager->isRunning()) << "openbox (package openbox) could not be started";
    const pid_t openbox = OwnOpenbox();
    ASSERT_GT(openbox, 0);
    // Until it has its own handler, SIGTERM ends even a stopped process at once: the test waits for the handler.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!CatchesSignal(openbox, SIGTERM) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(CatchesSignal(openbox, SIGTERM)) << "openbox took no handler for SIGTERM";
    // Stopped, it cannot act on the request to end.
    ASSERT_EQ(kill(openbox, SIGSTOP), 0);
    ::testing::internal::CaptureStderr();
    {
        const WaitWatch watch("the end of a window manager that does not end on request", 10000, 0);
        manager.reset();
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(kill(openbox, 0), 0) << "openbox is still there";
    EXPECT_EQ(said, "openbox (process " + std::to_string(openbox) +
                        ") did not end on SIGTERM in time: ended with SIGKILL\n");
}

} // namespace
} // namespace standalone_test
