// Quit over unsaved changes, answered from the keyboard, ends the program at once: once the last key of the answer
// is up, no further input comes (no pointer moves), and the program is gone within a second, with exit status 0.
// Save writes the patch first (through the Save dialog, for a patch that has no file yet); Discard writes nothing.
// The program runs as a process of its own, bare and under a window manager, as a user starts it.

// First: Xlib, which the headers below include, makes "None" a macro that would rename one of its types.
#include <gtest/gtest.h>

#include "program_desktop.h"
#include "program_process.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace
{

namespace fs = std::filesystem;
using standalone_test::ProgramProcess;
using standalone_test::ReadWhole;
using standalone_test::Sleep;
using standalone_test::WaitUntil;
using standalone_test::WindowTitled;

/** Bare or under openbox; the answer, "Save" or "Discard". */
class QuitAnswered : public standalone_test::ProgramOnADesktop<std::tuple<bool, const char*>>
{
protected:
    bool Managed() const override { return std::get<0>(GetParam()); }
    std::string Answer() const { return std::get<1>(GetParam()); }

    void CtrlKey(KeySym key)
    {
        Display* d = x_.get();
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Control_L), True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), False, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Control_L), False, CurrentTime);
        XFlush(d);
    }

    std::unique_ptr<ProgramProcess> program_;
};

TEST_P(QuitAnswered, CtrlQAnsweredEndsTheProgramWithNoFurtherInput)
{
    program_ = Start();
    ASSERT_TRUE(program_->started());
    // Its title names the patch once the editor's scripts run.
    const Window window = SettledWindow("Init \xE2\x80\x94 Voltarium KX-4", *program_);
    ASSERT_NE(window, 0u) << "no window; the program printed:\n" << Printed();

    // Renamed in the top bar (a click on the name opens its field with the name selected): an unsaved change.
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_.get(), window, &attributes);
    const juce::Point<int> corner = x_.ScreenPosition(window);
    x_.ClickScreen({corner.x + attributes.width / 2, corner.y + 20}, pause_);
    Sleep(500);
    x_.Key(XK_BackSpace, pause_);
    x_.Type("Quitting", pause_);
    x_.Key(XK_Return, pause_);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return WindowTitled(x_.get(), DefaultRootWindow(x_.get()), "*Quitting \xE2\x80\x94 Voltarium KX-4") != 0;
        },
        5000))
        << "the rename did not take; the program printed:\n"
        << Printed();

    // The question has the keys: Return is Save; Tab moves from Save to Discard, which Return then presses.
    CtrlKey(XK_q);
    ASSERT_NE(SettledWindow("Unsaved Changes", *program_), 0u) << "Ctrl+Q asked nothing; the program printed:\n" << Printed();
    Sleep(300);
    if (Answer() == "Discard")
    {
        x_.Key(XK_Tab, pause_);
        Sleep(200);
    }
    x_.Key(XK_Return, pause_);
    if (Answer() == "Save")
    {
        // The patch has no file yet: the Save dialog offers its name in the user's folder, and Return takes it.
        ASSERT_NE(SettledWindow("Save Patch", *program_), 0u) << "Save showed no Save dialog; the program printed:\n" << Printed();
        Sleep(300);
        x_.Key(XK_Return, pause_);
    }

    // Nothing moves from here on.
    EXPECT_TRUE(program_->ended(1000)) << "the program still runs a second after the answer";
    ASSERT_TRUE(program_->ended(20000)) << "the program did not end; it printed:\n" << Printed();
    EXPECT_TRUE(WIFEXITED(program_->status()) && WEXITSTATUS(program_->status()) == 0)
        << "wait status " << program_->status();
    const fs::path saved = root_ / "data/Orrexa/Voltarium KX-4/Patches/Quitting.llon";
    if (Answer() == "Save")
        EXPECT_NE(ReadWhole(saved).find("name=\"Quitting\""), std::string::npos) << "not saved; printed:\n" << Printed();
    else
        EXPECT_FALSE(fs::exists(saved));
}

INSTANTIATE_TEST_SUITE_P(DesktopsAndAnswers, QuitAnswered,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values("Save", "Discard")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "UnderOpenbox" : "Bare") +
                                    std::get<1>(info.param);
                         });

} // namespace
