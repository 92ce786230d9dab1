#pragma once

// A window manager (openbox) on the test's display, for the behaviour a musician's desktop brings: frames around
// top-level windows, focus given on click, windows raised. Started by the test on its own display and ended with
// it; its settings are the package's defaults, never the user's.

#include "support/child_process.h"
#include "support/tied_child.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx4::testing
{

class WindowManager
{
public:
    /** Starts openbox on $DISPLAY and waits (up to 10 s) until it manages the screen. */
    WindowManager()
    {
        char folder[] = "/tmp/kx4_wm_XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        folder_ = folder;
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0 && std::string(*e).rfind("HOME=", 0) != 0)
                environment.emplace_back(*e);
        environment.push_back("XDG_CONFIG_HOME=" + folder_);
        environment.push_back("HOME=" + folder_);
        // Tied to the test: it ends with it, also when the test is killed.
        pid_ = StartTiedChild({{"openbox", "--sm-disable"}, environment});
        if (pid_ <= 0)
            return;
        for (int tries = 0; tries < 200 && !running_; ++tries)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            running_ = Manages();
        }
    }

    ~WindowManager()
    {
        // openbox now and then does not end on the request on a loaded machine: one that is still there after a
        // few seconds is ended by force.
        if (pid_ > 0)
            EndChild(pid_, std::chrono::seconds(3), "openbox");
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    /** Whether openbox came up and manages the screen. */
    bool isRunning() const { return running_; }

private:
    /** A window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK). */
    static bool Manages()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        bool found = false;
        if (check != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                   &count, &after, &data) == Success)
            {
                found = count == 1;
                XFree(data);
            }
        }
        XCloseDisplay(display);
        return found;
    }

    pid_t pid_ = -1;
    bool running_ = false;
    std::string folder_;
};

} // namespace kx4::testing
