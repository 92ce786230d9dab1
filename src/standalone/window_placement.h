#pragma once

// Where the program's window opens, how large and at which zoom of the editor: inside the screen's user area,
// whatever the desktop's scale. Pure arithmetic on the screens and what was stored, so that every case is tested
// without a display.

#include "standalone/window_settings.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <span>

namespace orx
{

/** The editor's zoom steps, as its menu offers them (editor_zoom.lua; a test keeps the two equal); the program
    picks its start zoom among them. */
inline constexpr double kEditorZoomSteps[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};
/** The editor's size in its own pixels when nothing else is known, and the smallest that keeps every control. */
inline constexpr int kEditorDefaultWidth = 1200;
inline constexpr int kEditorDefaultHeight = 800;
inline constexpr int kEditorMinimumWidth = 800;
inline constexpr int kEditorMinimumHeight = 500;
/** Room a window manager's frame may take around the window, in the screen's pixels: its title bar and borders. */
inline constexpr int kFrameTop = 40;
inline constexpr int kFrameSide = 8;

/** One screen as the desktop gives it: its user area (without panels) in the program's coordinates, and how many of
    the screen's pixels one of those coordinates is (the desktop's scale). */
struct ScreenArea
{
    juce::Rectangle<int> userArea;
    double scale = 1.0;
};

/** Where the window opens: the bounds of its inside in the program's coordinates, and the editor's zoom. */
struct StartWindow
{
    juce::Rectangle<int> bounds;
    double zoom = 1.0;
};

/** The step nearest to `zoom`. */
double nearestZoomStep(double zoom);

/** The window at start. `screens[0]` is the primary screen.

    A first start (nothing stored), or a start on a screen smaller than the one stored: the default editor at the
    largest zoom step up to 100 % that fits the screen's user area with a frame around it (50 % when none does, the
    window then as large as the area), centred. Otherwise the stored size and zoom (lowered to one whose smallest
    editor the area holds), the size kept inside the area and at least the smallest editor at that zoom, at the
    stored place when that lies on a screen (its title bar there), moved inside that screen's area; a place off every screen is not used and the window is centred on the
    primary screen. */
StartWindow placeAtStart(const std::optional<StoredWindow>& stored, std::span<const ScreenArea> screens);

/** The part of the screen's user area a window's inside may take: room for a frame's title bar above and below
    (where a window manager puts the frame at the place asked for the inside) and its borders at the sides. */
juce::Rectangle<int> roomFor(const ScreenArea& screen);

/** The smallest size of the window's inside for an editor at `zoom`, in the program's coordinates. */
juce::Point<int> smallestWindow(double zoom);

/** The largest step up to `zoom` at which the smallest window fits `room` (the room for the window's inside); the
    smallest step when none does. A zoom the screen cannot hold would leave the keyboard below its edge. */
double largestZoomThatFits(double zoom, juce::Point<int> room);

/** `inside` (the window's inside) made no larger than `area` holds with `frame` around it, and moved no further
    than needed to bring its frame into `area`. */
juce::Rectangle<int> keptOnScreen(juce::Rectangle<int> inside, const juce::BorderSize<int>& frame,
                                  juce::Rectangle<int> area);

} // namespace orx
