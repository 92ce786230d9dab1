// The program's window on screens of a laptop's and a desktop's sizes at the desktop scales musicians use (the
// session's Xft.dpi), bare and under a window manager: the window with its frame lies on the screen and the
// editor fills it, whole. Resized, the editor follows, down to its smallest size; a zoom chosen by its keys is
// there again at the next start. Each case runs on an X server of its own of the screen's size.

#include "program_process.h"
#include "support/child_process.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_key_press.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace standalone_test
{
namespace
{

struct Screen
{
    int width;
    int height;
    int dpi;
    bool managed;
};

std::string NameOf(const Screen& s)
{
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + std::to_string(s.dpi) + "dpi_" +
           (s.managed ? "openbox" : "bare");
}

void PrintTo(const Screen& s, std::ostream* out)
{
    *out << NameOf(s);
}

/** An Xvfb server of the given screen size, the process's DISPLAY while it runs. */
class OwnServer
{
public:
    OwnServer(int width, int height)
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid_ = fork();
        if (pid_ == 0)
        {
            close(pipe[0]);
            const std::string fd = std::to_string(pipe[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe[1]);
        char number[16] = {};
        FILE* in = fdopen(pipe[0], "r");
        if (in != nullptr && fgets(number, sizeof number, in) != nullptr && number[0] != '\0')
        {
            if (const char* old = std::getenv("DISPLAY"))
                oldDisplay_ = old;
            display_ = ":" + std::string(number, std::strcspn(number, "\n"));
            setenv("DISPLAY", display_.c_str(), 1);
        }
        if (in != nullptr)
            fclose(in);
    }
    ~OwnServer()
    {
        if (oldDisplay_)
            setenv("DISPLAY", oldDisplay_->c_str(), 1);
        // Xvfb can miss a SIGTERM that comes just before it waits for its clients; the wait is bounded.
        if (pid_ > 0)
            kx4::testing::EndChild(pid_, std::chrono::seconds(3), "Xvfb");
    }
    bool ok() const { return !display_.empty(); }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::optional<std::string> oldDisplay_;
};

class WindowOnScreen : public ::testing::TestWithParam<Screen>
{
protected:
    void SetUp() override
    {
        server_ = std::make_unique<OwnServer>(GetParam().width, GetParam().height);
        ASSERT_TRUE(server_->ok()) << "Xvfb (package xvfb) could not be started";
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        const std::string resources = "Xft.dpi:\t" + std::to_string(GetParam().dpi) + "\n";
        XChangeProperty(x_, DefaultRootWindow(x_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(x_, False);
        if (GetParam().managed)
        {
            wm_.emplace();
            ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
        }
        char name[] = "/tmp/kx4_window_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        std::filesystem::create_directories(root_ / "config/Orrexa/Voltarium KX-4/Settings");
        std::filesystem::create_directories(root_ / "data");
        std::ofstream(root_ / "config/Orrexa/Voltarium KX-4/Settings/Standalone Settings.json")
            << kOfflineProcessSettings;
    }

    void TearDown() override
    {
        program_.reset();
        wm_.reset();
        if (x_ != nullptr)
            XCloseDisplay(x_);
        server_.reset();
        std::error_code error;
        if (!root_.empty())
            std::filesystem::remove_all(root_, error);
    }

    void Start()
    {
        program_ = std::make_unique<ProgramProcess>(
            Environment({"XDG_", "ORX_", "JACK_", "DISPLAY="},
                        {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                         "XDG_STATE_HOME=" + (root_ / "state").string(), "XDG_DATA_HOME=" + (root_ / "data").string(),
                         "ORX_LOAD_FROM_BUILD_DIRECTORY=1", "JACK_NO_START_SERVER=1",
                         std::string("DISPLAY=") + std::getenv("DISPLAY")}),
            (root_ / "output").string(), ProgramProcess::Output::Append);
        ASSERT_TRUE(program_->started());
        window_ = Settled();
        ASSERT_NE(window_, 0u) << ReadWhole(root_ / "output");
    }

    void Stop()
    {
        program_->signal(SIGTERM);
        EXPECT_TRUE(program_->ended(20000));
        program_.reset();
    }

    /** The program's window once shown (framed under a window manager) and no longer moving or changing size. */
    Window Settled()
    {
        Window window = 0;
        Geometry last;
        int still = 0;
        WaitUntil(
            [&] {
                window = WindowTitled(x_, DefaultRootWindow(x_), "Voltarium KX-4");
                if (window != 0 && GetParam().managed && Frame(window) == window)
                    window = 0;
                const Geometry now = window != 0 ? Inside(window) : Geometry{};
                still = window != 0 && now == last && Editor(window).width > 0 ? still + 1 : 0;
                last = now;
                return still >= 8 || program_->ended(0);
            },
            40000);
        return still >= 8 ? window : 0;
    }

    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry&) const = default;
        bool inside(int w, int h) const { return x >= 0 && y >= 0 && x + width <= w && y + height <= h; }
    };

    Geometry Of(Window window) const
    {
        XWindowAttributes a{};
        XGetWindowAttributes(x_, window, &a);
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    Geometry Inside(Window window) const { return Of(window); }

    /** The top-level window holding `window`: the window manager's frame, or the window itself. */
    Window Frame(Window window) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        while (XQueryTree(x_, window, &root, &parent, &children, &count) != 0)
        {
            if (children != nullptr)
                XFree(children);
            if (parent == root)
                return window;
            window = parent;
        }
        return window;
    }

    /** The engine's editor: the mapped child window of the program's window. */
    Geometry Editor(Window window) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Geometry found;
        if (XQueryTree(x_, window, &root, &parent, &children, &count) != 0)
        {
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes a{};
                if (XGetWindowAttributes(x_, children[i], &a) != 0 && a.map_state == IsViewable)
                    found = Of(children[i]);
            }
            if (children != nullptr)
                XFree(children);
        }
        return found;
    }

    void Shoot(const std::string& name) const
    {
        const Screen& s = GetParam();
        XImage* image = XGetImage(x_, DefaultRootWindow(x_), 0, 0, s.width, s.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return;
        juce::Image shot(juce::Image::RGB, s.width, s.height, false);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
            {
                const unsigned long p = XGetPixel(image, x, y);
                shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(p >> 16), static_cast<juce::uint8>(p >> 8),
                                                   static_cast<juce::uint8>(p)));
            }
        XDestroyImage(image);
        kx4::testing::SaveScreenshot(shot, "window_on_screen/" + NameOf(s) + "_" + name + ".png");
    }

    /** The editor fills the window's inside, which lies (with its frame) on the screen. */
    void ExpectWholeOnScreen(const std::string& when) const
    {
        const Screen& s = GetParam();
        const Geometry frame = Of(Frame(window_));
        const Geometry inside = Inside(window_);
        const Geometry editor = Editor(window_);
        EXPECT_TRUE(frame.inside(s.width, s.height))
            << when << ": frame " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
        // Within the rounding of the desktop's scale and the zoom.
        EXPECT_NEAR(editor.x, inside.x, 2) << when;
        EXPECT_NEAR(editor.y, inside.y, 2) << when;
        EXPECT_NEAR(editor.width, inside.width, 2) << when;
        EXPECT_NEAR(editor.height, inside.height, 2) << when;
        std::printf("| %dx%d | %d dpi | %s | %s | frame %d,%d %dx%d | editor %dx%d |\n", s.width, s.height, s.dpi,
                    s.managed ? "openbox" : "bare", when.c_str(), frame.x, frame.y, frame.width, frame.height,
                    editor.width, editor.height);
    }

    /** Presses the key (with Ctrl) and lets it go, through the server's keyboard. */
    void Key(KeySym key, bool ctrl)
    {
        const KeyCode control = XKeysymToKeycode(x_, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(x_, key);
        kx4::testing::PressKey(x_, code, ctrl ? control : 0);
        XFlush(x_);
    }

    /** Clicks (or turns the wheel a notch with Ctrl: button 4 up, 5 down) at a point of the window's inside. */
    void Press(double x, double y, unsigned button = Button1)
    {
        const Geometry inside = Inside(window_);
        XTestFakeMotionEvent(x_, DefaultScreen(x_), inside.x + static_cast<int>(x), inside.y + static_cast<int>(y),
                             CurrentTime);
        const KeyCode control = XKeysymToKeycode(x_, XK_Control_L);
        if (button != Button1)
            XTestFakeKeyEvent(x_, control, True, CurrentTime);
        XTestFakeButtonEvent(x_, button, True, CurrentTime);
        XTestFakeButtonEvent(x_, button, False, CurrentTime);
        if (button != Button1)
            XTestFakeKeyEvent(x_, control, False, CurrentTime);
        XFlush(x_);
    }

    /** Whether the keyboard's focus is in the program's window (or the editor's window inside it). */
    bool HasFocus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        for (Window w = focus; w != 0 && w != PointerRoot && w != DefaultRootWindow(x_);)
        {
            if (w == window_)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(x_, w, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree(children);
            w = parent;
        }
        return false;
    }

    /** A click gives the window the keyboard's focus: on the keyboard's strip, left of the keys, where it does
        nothing else (in the rack it would open the modules to add). */
    void Focus()
    {
        const Geometry inside = Inside(window_);
        Press(inside.width * 0.05, inside.height - 8);
        ASSERT_TRUE(WaitUntil([&] { return HasFocus(); }, 10000)) << "the window never took the focus";
    }

    /** A mapped window of the screen's own (a pop-up menu) that was not there in `before`; 0 when none is. */
    Window NewPopup(const std::vector<Window>& before) const
    {
        for (Window w : TopLevels())
        {
            XWindowAttributes a{};
            if (std::find(before.begin(), before.end(), w) == before.end() &&
                XGetWindowAttributes(x_, w, &a) != 0 && a.map_state == IsViewable && a.override_redirect)
                return w;
        }
        return 0;
    }

    std::vector<Window> TopLevels() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> all;
        if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            all.assign(children, children + count);
            XFree(children);
        }
        return all;
    }

    /** Waits until the window's inside has that width (within the rounding of a zoom), and then until it stands
        still; false when it never did. */
    bool WidthBecomes(double width)
    {
        if (!WaitUntil([&] { return std::abs(Inside(window_).width - width) <= 1.0; }, 20000))
            return false;
        window_ = Settled();
        return window_ != 0;
    }

    /** Asks for a new size of the window's inside, as a user's drag of its corner ends, and waits until the window
        has taken a size of its own choice (its smallest, where that is larger). */
    void Resize(int width, int height)
    {
        const Geometry before = Inside(window_);
        XResizeWindow(x_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(x_);
        EXPECT_TRUE(WaitUntil([&] { return !(Inside(window_) == before); }, 20000)) << "the window kept its size";
        window_ = Settled();
    }

    std::string Stored() const { return ReadWhole(root_ / "config/Orrexa/Voltarium KX-4/Settings/Window.json"); }

    std::unique_ptr<OwnServer> server_;
    Display* x_ = nullptr;
    std::optional<kx4::testing::WindowManager> wm_;
    std::filesystem::path root_;
    std::unique_ptr<ProgramProcess> program_;
    Window window_ = 0;
};

TEST_P(WindowOnScreen, OpensOnTheScreenWholeAndFollowsResizes)
{
    Start();
    ExpectWholeOnScreen("start");
    Shoot("start");
    if (!GetParam().managed)
    {
        Stop();
        return;
    }
    // Made as small as the window allows, then to 1000 x 700: the editor follows, whole.
    Resize(100, 100);
    const Geometry smallest = Inside(window_);
    EXPECT_GT(smallest.width, 100);
    ExpectWholeOnScreen("smallest");
    Shoot("smallest");
    if (GetParam().width >= 1600)
    {
        Resize(1000, 700);
        EXPECT_EQ(Inside(window_).width, 1000);
        EXPECT_EQ(Inside(window_).height, 700);
        ExpectWholeOnScreen("1000x700");
        Shoot("1000x700");
    }
    Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnScreen,
                         ::testing::Values(Screen{1366, 768, 96, false}, Screen{1366, 768, 144, false},
                                           Screen{1366, 768, 192, false}, Screen{1600, 1000, 96, false},
                                           Screen{1600, 1000, 144, false}, Screen{1600, 1000, 192, false},
                                           Screen{1920, 1080, 96, false}, Screen{1920, 1080, 144, false},
                                           Screen{1920, 1080, 192, false}, Screen{1366, 768, 96, true},
                                           Screen{1366, 768, 144, true}, Screen{1366, 768, 192, true},
                                           Screen{1600, 1000, 96, true}, Screen{1600, 1000, 144, true},
                                           Screen{1600, 1000, 192, true}, Screen{1920, 1080, 96, true},
                                           Screen{1920, 1080, 144, true}, Screen{1920, 1080, 192, true}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return NameOf(info.param); });

class ZoomAcrossARestart : public WindowOnScreen
{
};

TEST_P(ZoomAcrossARestart, TheKeysTheMenuAndTheWheelZoomAndTheZoomIsRememberedWithTheWindow)
{
    Start();
    ASSERT_EQ(Inside(window_).width, 1200) << "a first start at 100 %";
    Focus();
    // Ctrl+- a step smaller each: 90, 80, 75, 67 and 50 %, the window as large as the editor at each.
    for (const int width : {1080, 960, 900, 804, 600})
    {
        Key(XK_minus, true);
        ASSERT_TRUE(WidthBecomes(width)) << "Ctrl+- to " << width << ", the window is " << Inside(window_).width;
        if (width == 960)
            Shoot("zoom_80");
    }
    ExpectWholeOnScreen("50 %");
    Shoot("zoom_50");
    Stop();
    EXPECT_NE(Stored().find("\"zoom\": 0.5"), std::string::npos) << Stored();

    // Opened at 50 % again, and the steps go on from there; the bar's menu (its zoom button, then its last step by
    // the keys) to 200 %: as large as the screen holds, the frame on it.
    Start();
    ASSERT_EQ(Inside(window_).width, 600) << "opened at 50 % again";
    Focus();
    Key(XK_equal, true);
    ASSERT_TRUE(WidthBecomes(804)) << "Ctrl+= a step up from 50 %: " << Inside(window_).width;
    const std::vector<Window> before = TopLevels();
    Press((1200 - 268) * 0.67, 20 * 0.67); // the zoom button, right of the patch's name
    Window menu = 0;
    ASSERT_TRUE(WaitUntil([&] { return (menu = NewPopup(before)) != 0; }, 10000)) << "no zoom menu";
    Key(XK_Up, false);
    Key(XK_Return, false);
    ASSERT_TRUE(WaitUntil([&] { return Inside(window_).width > 1800; }, 20000)) << Inside(window_).width;
    window_ = Settled();
    ExpectWholeOnScreen("200 %");
    Shoot("zoom_200");

    // Ctrl+0 back to 100 %, then Ctrl and the wheel over the rack's empty space a step down and up: the editor keeps
    // its size in its own pixels, the window follows its zoom.
    const int at200 = Inside(window_).width;
    Key(XK_0, true);
    ASSERT_TRUE(WidthBecomes(at200 / 2.0)) << "Ctrl+0 from " << at200 << ": " << Inside(window_).width;
    // The pointer stands still over the editor while the window changes size under it: the next notch still
    // reaches the editor.
    const int at100 = Inside(window_).width;
    const double x = at100 * 0.6, y = Inside(window_).height * 0.5;
    Press(x, y, Button5);
    ASSERT_TRUE(WidthBecomes(at100 * 0.9)) << "Ctrl+wheel over the rack from " << at100 << ": "
                                           << Inside(window_).width;
    Press(x, y, Button4);
    ASSERT_TRUE(WidthBecomes(at100)) << "Ctrl+wheel back up: " << Inside(window_).width;
    Stop();
    EXPECT_NE(Stored().find("\"zoom\": 1"), std::string::npos) << Stored();
}

INSTANTIATE_TEST_SUITE_P(Screens, ZoomAcrossARestart,
                         ::testing::Values(Screen{1920, 1080, 96, true}, Screen{1920, 1080, 96, false}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return NameOf(info.param); });

} // namespace
} // namespace standalone_test
