#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Window sizes that scripts ask for. A size must be a finite number of at least 0; it is truncated and then kept
// between a minimum that stays visible and grabbable and the user area of the display the window is meant for, so
// that no script can make a modal window that nobody can see or reach.

namespace orx::script_window_size
{

/** The smallest side of a window a script makes. */
inline constexpr int kMinimumSide = 32;

/** True when both are finite and not negative. */
bool IsValid(double width, double height);

/** The truncated size, kept between kMinimumSide and the user area of the display that holds `near`'s centre
    (else the primary display; without any display only the minimum holds). */
juce::Point<int> Clamped(double width, double height, const juce::Component* near);

/** Whether there is a display to put a window on. */
bool HasDisplay();

} // namespace orx::script_window_size
