#pragma once

// An X input-method server as the X library finds one: it owns the selection "@server=<name>" and is listed in the
// root window's XIM_SERVERS. A silent one never answers, as a server that has hung (a stuck IBus or fcitx): the X
// library's XOpenIM then waits for it without end. An answering one answers each conversion of its selection with
// a value, as far as the first questions of the protocol go, and speaks no more of it. On a connection of its own,
// served by a thread of its own; gone (selection and listing) when the object goes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace kx4::testing
{

class FakeInputMethodServer
{
public:
    enum class Kind
    {
        silent,
        answering
    };

    FakeInputMethodServer(const std::string& name, Kind kind) : name_(name), display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        selection_ = XInternAtom(display_, ("@server=" + name).c_str(), False);
        servers_ = XInternAtom(display_, "XIM_SERVERS", False);
        // The targets a client converts the selection to first: the X library asks nothing of a server while the
        // display has no such atoms, which every real server makes.
        XInternAtom(display_, "LOCALES", False);
        XInternAtom(display_, "TRANSPORT", False);
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
        XChangeProperty(display_, DefaultRootWindow(display_), servers_, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&selection_), 1);
        XSync(display_, False);
        running_ = XGetSelectionOwner(display_, selection_) == window_;
        if (running_ && kind == Kind::answering)
            answering_ = std::thread([this] { Answer(); });
    }

    ~FakeInputMethodServer()
    {
        stop_ = true;
        if (answering_.joinable())
            answering_.join();
        if (display_ == nullptr)
            return;
        // The listing is shared by every client of the display: only this server's entry goes.
        XGrabServer(display_);
        std::vector<Atom> kept;
        for (const Atom server : Listed())
            if (server != selection_)
                kept.push_back(server);
        XChangeProperty(display_, DefaultRootWindow(display_), servers_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(kept.data()), static_cast<int>(kept.size()));
        XUngrabServer(display_);
        XCloseDisplay(display_); // the selection goes with the window
    }

    FakeInputMethodServer(const FakeInputMethodServer&) = delete;
    FakeInputMethodServer& operator=(const FakeInputMethodServer&) = delete;

    /** Whether it owns its selection and is listed. */
    bool IsRunning() const { return running_; }
    /** The XMODIFIERS value that names it. */
    std::string Modifiers() const { return "@im=" + name_; }

private:
    std::vector<Atom> Listed() const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<Atom> atoms;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), servers_, 0, 1024, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 32)
            atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        if (data != nullptr)
            XFree(data);
        return atoms;
    }

    void Answer()
    {
        while (!stop_)
        {
            while (XPending(display_) > 0)
            {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                const std::string value = "@locale=C,en_US.UTF-8";
                XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
                XEvent answer{};
                answer.xselection.type = SelectionNotify;
                answer.xselection.requestor = request.requestor;
                answer.xselection.selection = request.selection;
                answer.xselection.target = request.target;
                answer.xselection.property = request.property;
                answer.xselection.time = request.time;
                XSendEvent(display_, request.requestor, False, NoEventMask, &answer);
                XFlush(display_);
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 50);
        }
    }

    std::string name_;
    Display* display_;
    Window window_ = 0;
    Atom selection_ = None;
    Atom servers_ = None;
    bool running_ = false;
    std::atomic<bool> stop_{false};
    std::thread answering_;
};

} // namespace kx4::testing
