#pragma once

// The program started as a user starts it, on the test's X server, bare or under a window manager: a folder of the
// test's own holds its configuration (the Offline device, so it plays with no sound card and no JACK server), its
// data, its state and what it prints.

// First: Xlib, which the headers below include, makes "None" a macro that would rename one of its types.
#include <gtest/gtest.h>

#include "program_process.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standalone_test
{

/** A test fixture with a parameter; `Managed()` says whether openbox runs. */
template <typename Parameter>
class ProgramOnADesktop : public ::testing::TestWithParam<Parameter>
{
protected:
    virtual bool Managed() const = 0;

    void SetUp() override
    {
        if (x_.get() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        kx4::testing::IgnoreXErrors();
        char name[] = "/tmp/kx4_program_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        std::filesystem::create_directories(Settings().parent_path());
        std::filesystem::create_directories(root_ / "data");
        std::ofstream(Settings()) << kOfflineProcessSettings;
        if (Managed())
        {
            wm_.emplace();
            ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
        }
        else
            x_.FocusFollowsPointer();
    }

    void TearDown() override
    {
        std::error_code error;
        if (!root_.empty())
            std::filesystem::remove_all(root_, error);
    }

    /** The program, with `inputMethod` as its XMODIFIERS (none when empty); what it prints is added to one file.
        Its PATH is an empty folder of the test's: the program finds no desktop dialog program (zenity, kdialog),
        whatever the machine has, and its Save dialog is its own, which the tests drive. `more` adds variables
        ("NAME=value") in place of the test's own. */
    std::unique_ptr<ProgramProcess> Start(const std::string& inputMethod = "",
                                          const std::vector<std::string>& more = {}) const
    {
        std::filesystem::create_directories(root_ / "bin");
        std::vector<std::string> added = {"PATH=" + (root_ / "bin").string(),
                                          "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                          "XDG_STATE_HOME=" + (root_ / "state").string(),
                                          "XDG_DATA_HOME=" + (root_ / "data").string(),
                                          "ORX_LOAD_FROM_BUILD_DIRECTORY=1", "JACK_NO_START_SERVER=1"};
        if (!inputMethod.empty())
            added.push_back("XMODIFIERS=" + inputMethod);
        std::vector<std::string> removed = {"PATH=", "XDG_", "ORX_", "JACK_", "XMODIFIERS="};
        for (const std::string& variable : more)
        {
            removed.push_back(variable.substr(0, variable.find('=') + 1));
            added.push_back(variable);
        }
        return std::make_unique<ProgramProcess>(Environment(removed, added), (root_ / "output").string(),
                                                ProgramProcess::Output::Append);
    }

    /** The window with that title once it is on the screen, framed where a window manager runs, and has stopped
        moving and changing size; 0 when none came within the time or the program ended. */
    Window SettledWindow(const std::string& title, ProgramProcess& program)
    {
        Window window = 0;
        juce::Rectangle<int> last;
        int still = 0;
        WaitUntil(
            [&] {
                window = WindowTitled(x_.get(), DefaultRootWindow(x_.get()), title);
                // Under a window manager, only once it is framed: the frame moves it, and a click before lands
                // beside where it ends up.
                if (window != 0 && wm_.has_value() && !Framed(window))
                    window = 0;
                const juce::Rectangle<int> now = window != 0 ? Area(window) : juce::Rectangle<int>();
                still = window != 0 && now == last ? still + 1 : 0;
                last = now;
                return still >= 6 || program.ended(0);
            },
            30000);
        return still >= 6 ? window : 0;
    }

    /** Whether a window manager has put the window in a frame of its own. */
    bool Framed(Window window) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x_.get(), window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        return parent != root;
    }

    /** The window's place on the screen. */
    juce::Rectangle<int> Area(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x_.get(), window, &attributes);
        return {x_.ScreenPosition(window),
                x_.ScreenPosition(window) + juce::Point<int>(attributes.width, attributes.height)};
    }

    std::filesystem::path Settings() const
    {
        return root_ / "config/Orrexa/Voltarium KX-4/Settings/Standalone Settings.json";
    }
    std::string Printed() const { return ReadWhole(root_ / "output"); }

    kx4::testing::XDesktop x_;
    std::optional<kx4::testing::WindowManager> wm_;
    std::filesystem::path root_;
    const std::function<void(int)> pause_ = [](int milliseconds) { Sleep(milliseconds); };
};

} // namespace standalone_test
