#pragma once

// Hears of a VST2 host resizing the window it gave the editor. VST2 has no request for it: a host that lets the
// user resize its editor window just resizes that window.

#include <optional>
#include <utility>

namespace orx::vst2_adapter
{

/** Watches one host window's size over an X connection of its own, which asks the server nothing after it was
    opened: a host may destroy its window before it closes the editor, and a request about a destroyed window
    would be an X error in the host's process. Make and use it on one thread. */
class ParentWindowWatch
{
public:
    /** Starts watching `window` (an X11 window id); does nothing without a display or window. */
    explicit ParentWindowWatch(void* window);
    ~ParentWindowWatch();

    ParentWindowWatch(const ParentWindowWatch&) = delete;
    ParentWindowWatch& operator=(const ParentWindowWatch&) = delete;

    /** The window's newest size, once it changed since the last call (or since the watch began); never blocks. */
    std::optional<std::pair<int, int>> TakeNewSize();

private:
    struct Connection;
    Connection* connection_ = nullptr;
};

} // namespace orx::vst2_adapter
