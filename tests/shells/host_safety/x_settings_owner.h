#pragma once

// The desktop a test's display shows the framework's X windowing: whether an XSETTINGS manager (a desktop's
// settings daemon) answers there, a manager of the test's own that publishes chosen settings, and the work area a
// window manager publishes. Without a manager the framework once asked the gsettings program for the desktop's
// theme, and on a display with a work area for its scale: the child processes these tests watch.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kx4::testing
{

enum class XSettings
{
    noDisplay,
    noManager,
    managed
};

XSettings XSettingsOnDefaultScreen();

/** Publishes the root window's work area (_NET_WORKAREA) of the default screen, as a window manager does, so that
    the framework finds its displays the way it does on a desktop. False without a display. */
bool PublishWorkArea();

/** The XSETTINGS manager of the default screen while it lives: a connection of its own owns the screen's settings
    selection and publishes the given string settings (name, value), as a desktop's settings daemon does. */
class XSettingsManager
{
public:
    explicit XSettingsManager(const std::vector<std::pair<std::string, std::string>>& strings);
    ~XSettingsManager();
    XSettingsManager(const XSettingsManager&) = delete;
    XSettingsManager& operator=(const XSettingsManager&) = delete;

    /** Whether it owns the selection (false without a display, or when another manager kept it). */
    bool Owns() const { return owns_; }

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool owns_ = false;
};

} // namespace kx4::testing
