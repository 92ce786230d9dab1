// What the framework starts when a user asks for it (a file chooser's dialog program, a page or document to open):
// through posix_spawn, never a fork of the host, with none of the host's descriptors but the standard streams, the
// document's name handed over as it is, and no child of the host's left behind. The host's framework library is
// built from the same patched copy as every plug-in's.

#include "process_watch.h"

#include "support/temp_data_folder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace host_safety_test
{
namespace
{

using kx4::testing::TakeProcessStarts;

class AskedProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kx4::testing::ProcessStartsAreWatched())
            << "the program's own process-starting functions are not the ones libraries call";
        TakeProcessStarts();
    }

    /** An executable shell script in the test's folder. */
    juce::File Script(const juce::String& relative, const juce::String& body) const
    {
        const juce::File script = folder_.WriteText(relative, "#!/bin/sh\n" + body);
        script.setExecutePermission(true);
        return script;
    }

    kx4::testing::TempDataFolder folder_;
};

/** No child of this process is left, running or unreaped. */
bool NoChildLeft()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST_F(AskedProcess, ChildProcessIsSpawnedWithTheStandardStreamsOnly)
{
    // A descriptor the host holds open, numbered far from any the shell opens itself.
    const int held = ::open("/dev/null", O_RDONLY);
    const int extra = ::fcntl(held, F_DUPFD, 200);
    ::close(held);
    ASSERT_GE(extra, 200);

    juce::ChildProcess child;
    ASSERT_TRUE(child.start(juce::StringArray{"/bin/sh", "-c", "ls /proc/$$/fd; echo unseen >&2"},
                            juce::ChildProcess::wantStdOut));
    const juce::String output = child.readAllProcessOutput();
    EXPECT_TRUE(child.waitForProcessToFinish(5000));
    ::close(extra);
    EXPECT_EQ(TakeProcessStarts(), "posix_spawnp 1");

    const auto descriptors = juce::StringArray::fromLines(output.trim());
    EXPECT_TRUE(descriptors.contains("0") && descriptors.contains("1") && descriptors.contains("2")) << output;
    EXPECT_FALSE(descriptors.contains(juce::String(extra))) << output;
    EXPECT_FALSE(output.contains("unseen"));

    juce::ChildProcess missing;
    EXPECT_FALSE(missing.start("/no/such/program"));
    TakeProcessStarts();
}

TEST_F(AskedProcess, OpeningADocumentHandsItsNameOverAsItIsAndLeavesNoChild)
{
    // A desktop opener that takes its time and writes down its arguments, given an address that a shell would read
    // as commands.
    const juce::String log = folder_.Path("opened.txt");
    Script("bin/xdg-open", "sleep 3\nprintf '%s|' \"$#\" \"$@\" >> '" + log + "'\n");
    const char* const path = std::getenv("PATH");
    const std::string kept = path != nullptr ? path : "";
    setenv("PATH", (folder_.Path("bin") + ":/usr/bin:/bin").toRawUTF8(), 1);
    const juce::String address = "https://example.org/?q=$(touch made)`touch made`\"';x";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(juce::Process::openDocument(address, {}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(TakeProcessStarts(), "posix_spawn 1");
    EXPECT_TRUE(NoChildLeft());

    const juce::String opened = "1|" + address + "|";
    for (int i = 0; i < 400 && juce::File(log).loadFileAsString() != opened; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setenv("PATH", kept.c_str(), 1);
    EXPECT_EQ(juce::File(log).loadFileAsString(), opened);
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("made").exists());
}

} // namespace
} // namespace host_safety_test
