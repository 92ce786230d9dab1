// The plug-in library as a whole: what it exports, and its own JUCE message loop from first instance to unload.

#include "platform/vst2/harness/harness_fixture.h"
#include "support/child_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kx4::vst2::testing
{
namespace
{

std::set<std::string> exportedSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = std::string(VOLTARIUM_NM) + " -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return names;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        // "<address> <type> <name>"
        char address[64], type[8], name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, type, name) == 3)
        {
            names.insert(name);
        }
    }
    pclose(pipe);
    return names;
}

TEST(PlugInLibrary, ExportsOnlyItsEntryPoints)
{
    EXPECT_EQ(exportedSymbols(VOLTARIUM_VST2_TEST_SYNTH), (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(PlugInLibrary, MainIsTheSameEntryAsVstPluginMain)
{
    Vst2Library library(VOLTARIUM_VST2_TEST_SYNTH);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    ASSERT_NE(library.entry("main"), nullptr);
    EXPECT_EQ(library.entry("main"), library.entry("VSTPluginMain"));

    Vst2Instance synth(library.entry("main"));
    ASSERT_NE(synth.effect(), nullptr);
    EXPECT_EQ(synth.effect()->uniqueID, test::kTestSynthId);
}

TEST(PlugInLibrary, RefusesAMissingHostCallback)
{
    Vst2Library library(VOLTARIUM_VST2_TEST_SYNTH);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    EXPECT_EQ(library.entry()(nullptr), nullptr);
}

using PlugInMessageLoop = TestSynthHarness;

TEST_F(PlugInMessageLoop, RunsOnItsOwnThreadWhileNoEditorIsOpen)
{
    // The message posted at construction arrives without the host doing anything.
    EXPECT_GE(waitForProbe(test::kMessagesDispatched, 1), 1);
    EXPECT_EQ(probe(test::kCallerIsMessageThread), 0);
    EXPECT_EQ(probe(test::kPostMessage), 1);
    EXPECT_GE(waitForProbe(test::kMessagesDispatched, 2), 2);
}

TEST_F(PlugInMessageLoop, SurvivesInstancesComingAndGoing)
{
    Vst2Instance second(library->entry());
    ASSERT_NE(second.effect(), nullptr);
    EXPECT_EQ(synth->close(), 1);

    // The remaining instance still has a running loop.
    EXPECT_EQ(second.dispatch(effVendorSpecific, test::kProbeRequest, test::kPostMessage), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (second.dispatch(effVendorSpecific, test::kProbeRequest, test::kMessagesDispatched) < 2 &&
           std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(second.dispatch(effVendorSpecific, test::kProbeRequest, test::kMessagesDispatched), 2);
    EXPECT_EQ(second.close(), 1);

    // After the last instance JUCE shut down; a new instance starts it again.
    synth = std::make_unique<Vst2Instance>(library->entry());
    ASSERT_NE(synth->effect(), nullptr);
    EXPECT_GE(waitForProbe(test::kMessagesDispatched, 1), 1);
}

TEST(PlugInLibraryUnload, LeavesNothingRunningAfterTheLastInstance)
{
    // Unloading while the library's thread still ran its code would crash the second round.
    for (int round = 0; round < 2; ++round)
    {
        Vst2Library library(VOLTARIUM_VST2_TEST_SYNTH);
        ASSERT_TRUE(library.isLoaded()) << library.error();
        Vst2Instance synth(library.entry());
        ASSERT_NE(synth.effect(), nullptr);
        synth.dispatch(effMainsChanged, 0, 1);
        EXPECT_EQ(synth.close(), 1);
    }
}

TEST(PlugInLibraryUnload, AnExitWhileTheMessageThreadCannotStopStillEnds)
{
    // A host that calls exit() with an instance open while the library's message thread is stuck in a message (on a
    // lost display's lock, say) ends: the library's last words wait for that thread only so long.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        Vst2Library library(VOLTARIUM_VST2_TEST_SYNTH);
        Vst2Instance synth(library.entry());
        if (synth.effect() == nullptr)
            _exit(2);
        synth.dispatch(effVendorSpecific, test::kProbeRequest, test::kStallMessageThread);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (synth.dispatch(effVendorSpecific, test::kProbeRequest, test::kMessageThreadStalled) != 1)
        {
            if (std::chrono::steady_clock::now() > deadline)
                _exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::exit(0);
    }
    int status = 0;
    const bool ended = kx4::testing::WaitForChild(child, std::chrono::seconds(30), status);
    if (!ended)
        kx4::testing::KillChild(child, "the exiting host", "still waited for the message thread");
    ASSERT_TRUE(ended) << "exit() waited for ever for the stuck message thread";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

} // namespace
} // namespace kx4::vst2::testing
