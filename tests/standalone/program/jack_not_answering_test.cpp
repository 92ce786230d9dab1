// A JACK whose client open never returns (libjack behind the lock of its shared database that a JACK program killed
// while it started left held): the program saved on JACK still starts, within the bounded wait, opens the Setup
// dialog that says JACK does not answer, and one SIGTERM ends it in order.

// First: Xlib, which the headers below include, makes "None" a macro that would rename one of its types.
#include <gtest/gtest.h>

#include "program_desktop.h"
#include "program_process.h"
#include "support/screenshot.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{

using standalone_test::WaitUntil;
using standalone_test::WindowTitled;

class JackThatNeverAnswers : public standalone_test::ProgramOnADesktop<bool>
{
protected:
    bool Managed() const override { return GetParam(); }
};

TEST_P(JackThatNeverAnswers, TheProgramSavedOnJackStartsSaysWhyAndEnds)
{
    std::ofstream(Settings()) << R"({"version": "0.0.1", "midi": {},
        "audio": {"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000, "buffer_size": 256}})";
    const auto start = std::chrono::steady_clock::now();
    auto program = Start("", {"LD_LIBRARY_PATH=" VOLTARIUM_NEVER_ANSWERING_JACK_DIR});
    ASSERT_TRUE(program->started());

    const Window setup = SettledWindow("Setup", *program);
    ASSERT_NE(setup, 0u) << "no Setup dialog; the program printed:\n" << Printed();
    // One bounded wait for JACK, however many times the program looks for its devices.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(WindowTitled(x_.get(), DefaultRootWindow(x_.get()), "Voltarium KX-4"), 0u);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("The saved audio device \"system\" (JACK) could not be opened: JACK does not answer."),
              std::string::npos)
        << printed;
    kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(Area(setup)),
                                 juce::String("standalone/jack_not_answering_") + (GetParam() ? "managed" : "bare") +
                                     ".png");

    program->signal(SIGTERM);
    ASSERT_TRUE(program->ended(20000)) << "SIGTERM did not end the program; it printed:\n" << Printed();
    EXPECT_EQ(WIFEXITED(program->status()) ? WEXITSTATUS(program->status()) : -1, 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Desktops, JackThatNeverAnswers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "managed" : "bare"; });

} // namespace
