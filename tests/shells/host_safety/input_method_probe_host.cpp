// A plain Xlib VST2 host, as the smallest GTK-style host is: it takes its locale and its input-method modifiers
// from the environment (setlocale (LC_ALL, ""), XSetLocaleModifiers ("")), opens the plug-in's editor in a window
// of its own and gives it idle time. Then, as a user, it clicks the patch name in the editor's top bar, types
// "Caf", dead acute, "e" and Return through the server's keyboard (its layout must have dead acute), and saves the
// plug-in's state.
//
// Usage: input_method_probe_host <plug-in library> <report file> <state file>
// The report gets "opening" before effEditOpen and "effEditOpen <seconds>" once it has returned, each line
// written at once: a host that hangs in the call leaves only the first.

#include "platform/vst2/harness/vst2_plugin_harness.h"
#include "support/x_key_press.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <thread>

namespace
{

using kx4::vst2::testing::Vst2Instance;
using kx4::vst2::testing::Vst2Library;

/** The plug-in's and the host's own events handled for a while, as a host's loop does. */
void Idle(const Vst2Instance& instance, Display* display, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        instance.dispatch(effEditIdle);
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/** Presses and releases the key that types `keysym` on the layout's first group, with Shift for its second
    level. */
bool Type(const Vst2Instance& instance, Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0)
        return false;
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    kx4::testing::PressKey(display, code, shifted ? shift : 0);
    XFlush(display);
    Idle(instance, display, 80);
    return true;
}

/** As hosts do: an X error of a plug-in's request is no reason to end the host (Xlib's own handler would). On a
    bare server, the framework names window-manager atoms that no one has made. */
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <plug-in library> <report file> <state file>\n", argv[0]);
        return 2;
    }
    std::ofstream report(argv[2]);
    XSetErrorHandler(IgnoreXError);
    std::setlocale(LC_ALL, "");
    if (XSetLocaleModifiers("") == nullptr)
        report << "the X library refused the modifiers" << std::endl;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        report << "no display" << std::endl;
        return 1;
    }

    Vst2Library library(argv[1]);
    if (!library.isLoaded())
    {
        report << "not loaded: " << library.error() << std::endl;
        return 1;
    }
    Vst2Instance instance(library.entry());
    if (instance.effect() == nullptr)
    {
        report << "no instance" << std::endl;
        return 1;
    }
    instance.dispatch(effOpen);
    instance.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    instance.dispatch(effSetBlockSize, 0, 512);
    instance.dispatch(effMainsChanged, 0, 1);
    ERect* rect = nullptr;
    instance.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
    {
        report << "no editor size" << std::endl;
        return 1;
    }
    const int width = rect->right - rect->left;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                              static_cast<unsigned>(rect->bottom - rect->top), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);

    report << "opening" << std::endl;
    const auto before = std::chrono::steady_clock::now();
    const VstIntPtr opened = instance.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
    report << "effEditOpen " << took.count() << std::endl;
    if (opened != 1)
    {
        report << "the editor did not open" << std::endl;
        return 1;
    }
    Idle(instance, display, 1500);

    // The patch name, in the middle of the top bar, opens a field with the name selected.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), width / 2, 20, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
    Idle(instance, display, 600);
    for (const KeySym key : {XK_C, XK_a, XK_f, XK_dead_acute, XK_e, XK_Return})
        if (!Type(instance, display, key))
            report << "no key for " << XKeysymToString(key) << std::endl;
    Idle(instance, display, 500);

    void* chunk = nullptr;
    const VstIntPtr size = instance.dispatch(effGetChunk, 0, 0, &chunk);
    if (chunk != nullptr && size > 0)
        std::ofstream(argv[3], std::ios::binary).write(static_cast<const char*>(chunk), size);
    report << "state " << size << std::endl;

    instance.dispatch(effEditClose);
    instance.dispatch(effMainsChanged, 0, 0);
    instance.close();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
