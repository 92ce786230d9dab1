/*
 * Turns the X server's events for one window into at most one size per call. The constructor
 * records the starting size and subscribes; TakeNewSize drains the queue and compares the last
 * size with the stored one. A null connection_ means nothing is watched, because setup failed or
 * the window was destroyed.
 */
#include "product_common/vst2_adapter/parent_window_watch.h"

#include <cstdint>

#include <X11/Xlib.h>

namespace orx::vst2_adapter
{

struct ParentWindowWatch::Connection
{
    Display* display = nullptr;
    Window window = 0;
    int width = 0;
    int height = 0;
};

ParentWindowWatch::ParentWindowWatch(void* window)
{
    if (window == nullptr)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const auto id = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window));
    XWindowAttributes attributes{};
    // The host has just given the window, so it exists: these are the last requests about it.
    if (XGetWindowAttributes(display, id, &attributes) == 0)
    {
        XCloseDisplay(display);
        return;
    }
    // This mask brings both ConfigureNotify and DestroyNotify. X keeps it per client, so the
    // host's own selection on the window is untouched.
    XSelectInput(display, id, StructureNotifyMask);
    // Sends the buffered selection now rather than at the first XPending.
    XFlush(display);
    connection_ = new Connection{display, id, attributes.width, attributes.height};
}

ParentWindowWatch::~ParentWindowWatch()
{
    if (connection_ == nullptr)
        return;
    XCloseDisplay(connection_->display);
    delete connection_;
}

std::optional<std::pair<int, int>> ParentWindowWatch::TakeNewSize()
{
    if (connection_ == nullptr)
        return std::nullopt;
    // Compared after the loop, so a mere move, or 800×600 to 900×700 and back between two calls,
    // yields nothing.
    const int oldWidth = connection_->width;
    const int oldHeight = connection_->height;
    // XNextEvent blocks on an empty queue, hence the check before each read.
    while (XPending(connection_->display) > 0)
    {
        XEvent event{};
        XNextEvent(connection_->display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == connection_->window)
        {
            connection_->width = event.xconfigure.width;
            connection_->height = event.xconfigure.height;
        }
        else if (event.type == DestroyNotify && event.xdestroywindow.window == connection_->window)
        {
            // Gone: nothing more to follow.
            XCloseDisplay(connection_->display);
            delete connection_;
            // Keeps the destructor from closing the display twice; a size read earlier in this
            // drain is dropped.
            connection_ = nullptr;
            return std::nullopt;
        }
    }
    if (connection_->width == oldWidth && connection_->height == oldHeight)
        return std::nullopt;
    return std::make_pair(connection_->width, connection_->height);
}

} // namespace orx::vst2_adapter
