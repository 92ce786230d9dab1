#pragma once

// Whether the test's display has an XSETTINGS manager (a desktop's settings daemon). Without one, the framework's
// X windowing asks the gsettings program for the desktop's theme and scale: the child process this test watches.

namespace kx4::testing
{

enum class XSettings
{
    noDisplay,
    noManager,
    managed
};

XSettings XSettingsOnDefaultScreen();

} // namespace kx4::testing
