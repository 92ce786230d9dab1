#pragma once

// The desktop's scale for the program's windows. JUCE scales a program's windows by the scale the desktop states
// (GNOME's window scaling factor, or one it derives when a window manager describes the screens), but it does
// not read the resolution the user chose for the X session ("Xft.dpi", which KDE, Xfce and GNOME all set and
// which a session without a window manager may carry alone). That resolution is the system's DPI setting.

#include <string>
#include <string_view>

namespace orx
{

/** "Xft.dpi" of an X resource text ("name:\tvalue" lines) divided by 96; 1 when it is missing or not a resolution
    between 1 and 960. */
float xftDpiScale(std::string_view resources);

/** The global scale the program sets at start: none (1) when the desktop already scales the windows (display
    scale above 1); else the system scale when it is above 1.1 (smaller ones are left alone, as in the plug-in). */
float startScale(double displayScale, float systemScale);

/** The X server's resource text (RESOURCE_MANAGER of the default display); empty without a display. */
std::string readXResources();

/** Sets JUCE's global scale factor from the system's DPI setting when the desktop does not scale the windows
    itself. Call it on the message thread before the first window is made. */
void honourSystemDpiScale();

} // namespace orx
