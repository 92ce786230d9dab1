// The program started straight from the build folder, as a user may start it: without the environment scripts/run
// gives it, and with no installed copy to find. A window says that its scripts were not found, where it looked and
// how it is meant to run, bare and framed under a window manager; the terminal gets that in one line, and nothing
// else (no script loader's trace, no font looked for); the window's button quits with a failure.

// First: Xlib, which the headers below include, makes "None" a macro that would rename one of its types.
#include <gtest/gtest.h>

#include "lua_host/developer/developer_build.h"
#include "program_process.h"
#include "support/image_differences.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>


namespace
{

using kx4::testing::WindowManager;
using kx4::testing::XDesktop;
using standalone_test::Environment;
using standalone_test::ProgramProcess;
using standalone_test::WindowTitled;

/** A folder of the test's own, removed with everything in it. */
struct ScratchFolder
{
    ScratchFolder()
    {
        char name[] = "/tmp/kx4_start_XXXXXX";
        if (mkdtemp(name) != nullptr)
            path = name;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    std::string path;
};

/** Where the window is on the screen, with the frame a window manager put around it. */
juce::Rectangle<int> OnScreen(Display* display, Window window)
{
    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        window = parent;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StartWithoutScripts : public ::testing::TestWithParam<bool>
{};

TEST_P(StartWithoutScripts, AWindowSaysWhereItLookedAndHowToRunIt)
{
    const bool managed = GetParam();
    kx4::testing::IgnoreXErrors(); // a window the program has just replaced
    const XDesktop x;
    if (x.get() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    std::optional<WindowManager> wm;
    if (managed)
    {
        wm.emplace();
        ASSERT_TRUE(wm->isRunning()) << "openbox (package openbox) could not be started";
    }

    // Started as from a shell in the build folder: none of scripts/run's environment, nothing installed.
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string dataRoot = scratch.path + "/data-root";
    for (const std::string& folder : {dataRoot, scratch.path + "/config", scratch.path + "/home"})
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    const std::string output = scratch.path + "/output";
    ProgramProcess program(
        Environment({"ORX_LOAD_FROM_BUILD_DIRECTORY=", "ORX_DATA_ROOT=", "XDG_CONFIG_HOME=", "HOME="},
                    {"ORX_DATA_ROOT=" + dataRoot, "XDG_CONFIG_HOME=" + scratch.path + "/config",
                     "HOME=" + scratch.path + "/home", "JACK_NO_START_SERVER=1"}),
        output, ProgramProcess::Output::Replace);
    ASSERT_TRUE(program.started());

    const auto findWindow = [&] {
        Window window = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((window = WindowTitled(x.get(), DefaultRootWindow(x.get()), "Voltarium KX-4")) == 0 &&
               std::chrono::steady_clock::now() < end && !program.ended(0))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return window;
    };
    ASSERT_NE(findWindow(), 0u) << "no window; the program printed:\n" << ReadFile(output);
    // The framework may give the window a new one of the server's as it brings it to the front; then the window
    // manager frames it, and the program paints it. It is taken once it is framed (where a window manager runs) and
    // the same window has shown the same picture in the same place for half a second.
    Window window = 0;
    juce::Rectangle<int> area;
    juce::Image shown;
    int still = 0;
    const auto settleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (still < 5 && std::chrono::steady_clock::now() < settleEnd && !program.ended(0))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Window now = findWindow();
        const juce::Rectangle<int> nowArea = now != 0 ? OnScreen(x.get(), now) : juce::Rectangle<int>();
        bool framed = false;
        if (now != 0)
        {
            XWindowAttributes attributes{};
            XGetWindowAttributes(x.get(), now, &attributes);
            framed = nowArea.getHeight() > attributes.height;
        }
        const juce::Image picture =
            nowArea.isEmpty() ? juce::Image() : x.CaptureScreen().getClippedImage(nowArea).createCopy();
        const bool same = now != 0 && now == window && nowArea == area && picture.isValid() && shown.isValid() &&
                          kx4::testing::DifferingPixels(picture, shown) == 0;
        still = same && (framed || !managed) ? still + 1 : 0;
        window = now;
        area = nowArea;
        shown = picture;
    }
    ASSERT_EQ(still, 5) << "the window did not settle";

    ASSERT_FALSE(area.isEmpty());
    // Under a window manager it has a frame with a title bar above it, as the program's main window has.
    XWindowAttributes own{};
    ASSERT_NE(XGetWindowAttributes(x.get(), window, &own), 0);
    int ownX = 0, ownY = 0;
    Window child = 0;
    XTranslateCoordinates(x.get(), window, DefaultRootWindow(x.get()), 0, 0, &ownX, &ownY, &child);
    if (managed)
        EXPECT_GE(ownY - area.getY(), 10) << "no title bar above the window";
    else
        EXPECT_EQ(area, juce::Rectangle<int>(ownX, ownY, own.width, own.height));
    const juce::Image shot = x.CaptureScreen().getClippedImage(area);
    EXPECT_GE(shot.getWidth(), 300) << "room for its text";
    kx4::testing::SaveScreenshot(shot, managed ? "standalone/start_without_scripts_openbox.png"
                                               : "standalone/start_without_scripts.png");

    // Its one button quits, with a failure the shell sees.
    XSetInputFocus(x.get(), window, RevertToPointerRoot, CurrentTime);
    x.Key(XK_Return, [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
    ASSERT_TRUE(program.ended(10000)) << "the program did not end";
    EXPECT_EQ(WIFEXITED(program.status()) ? WEXITSTATUS(program.status()) : -1, 1);

    // The terminal got one line, and nothing else in the program's whole run: why, where it looked, and the two
    // ways to run it.
    EXPECT_EQ(ReadFile(output), "Voltarium KX-4: The program could not start: its scripts were not found in " +
                                    dataRoot + "/Orrexa/Voltarium KX-4. Start it with " + orx::developer::SourceRoot() +
                                    "/scripts/run, or install it with cmake --install.\n");
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartWithoutScripts, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "UnderOpenbox" : "Bare"); });

} // namespace
