#include "x_settings_owner.h"

// Xlib's names clash with the framework's, so it stays in this file.
#include <X11/Xlib.h>

#include <string>

namespace kx4::testing
{

XSettings XSettingsOnDefaultScreen()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return XSettings::noDisplay;
    // The manager of screen n owns the selection _XSETTINGS_Sn.
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    const bool managed = XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return managed ? XSettings::managed : XSettings::noManager;
}

} // namespace kx4::testing
