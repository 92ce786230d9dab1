/*
 * Works out where the standalone window opens and keeps a window's bounds inside a screen, by
 * arithmetic alone with no state between calls. placeAtStart ties the stored window to a screen,
 * takes that screen's room from roomFor, picks a zoom step and a size, then clamps or centres the
 * result. Stored places and sizes are in the screen's pixels and are divided by its scale on the
 * way in; user areas and results are in the program's coordinates. The zoom searches need
 * kEditorZoomSteps in rising order, because the last step that fits wins.
 */
#include "standalone/window_placement.h"

#include <algorithm>
#include <cmath>

namespace orx
{
namespace
{

int scaled(int size, double factor)
{
    return static_cast<int>(std::lround(static_cast<double>(size) * factor));
}

} // namespace

juce::Rectangle<int> roomFor(const ScreenArea& screen)
{
    // A title bar's room below as well: some window managers put the frame where the inside was asked to be.
    const int top = static_cast<int>(std::ceil(kFrameTop / screen.scale));
    // Rounded up, so the room never comes out smaller than the frame: at scale 1.5 the 8 pixels
    // become 6 coordinates and the 40 become 27.
    const int side = static_cast<int>(std::ceil(kFrameSide / screen.scale));
    // reduced() takes the side off both left and right. A 1920 x 1040 area at scale 1 leaves 1904
    // x 960.
    return screen.userArea.withTrimmedTop(top).reduced(side, 0).withTrimmedBottom(top);
}

namespace
{

/** The screen whose user area holds the point; none when the point is off every screen. */
const ScreenArea* screenAt(std::span<const ScreenArea> screens, juce::Point<int> point)
{
    for (const ScreenArea& screen : screens)
        if (screen.userArea.contains(point))
            return &screen;
    return nullptr;
}

juce::Rectangle<int> keptInside(juce::Rectangle<int> window, juce::Rectangle<int> room)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A window wider than the room therefore sits at its left edge and reaches past the
    // right.
    const int x = std::clamp(window.getX(), room.getX(), std::max(room.getX(), room.getRight() - window.getWidth()));
    const int y = std::clamp(window.getY(), room.getY(), std::max(room.getY(), room.getBottom() - window.getHeight()));
    return window.withPosition(x, y);
}

} // namespace

double nearestZoomStep(double zoom)
{
    double best = kEditorZoomSteps[0];
    // The comparison is strict, so a tie keeps the smaller step. A zoom of 0.7 gives 0.67, and
    // anything above 2.0 gives 2.0.
    for (const double step : kEditorZoomSteps)
        if (std::abs(step - zoom) < std::abs(best - zoom))
            best = step;
    return best;
}

juce::Point<int> smallestWindow(double zoom)
{
    return {scaled(kEditorMinimumWidth, zoom), scaled(kEditorMinimumHeight, zoom)};
}

double largestZoomThatFits(double zoom, juce::Point<int> room)
{
    // For a zoom of 1.5 and a room of 1000 x 700 the answer is 1.25, whose smallest window is 1000
    // x 625; 1.5 would need 1200 x 750.
    double fitting = kEditorZoomSteps[0];
    for (const double step : kEditorZoomSteps)
    {
        const juce::Point<int> smallest = smallestWindow(step);
        // A zoom kept as a float (the editor's own) stands for the step just above it.
        if (step <= zoom + 1e-4 && smallest.x <= room.x && smallest.y <= room.y)
            fitting = step;
    }
    return fitting;
}

juce::Rectangle<int> keptOnScreen(juce::Rectangle<int> inside, const juce::BorderSize<int>& frame,
                                  juce::Rectangle<int> area)
{
    const juce::Rectangle<int> room = frame.subtractedFrom(area);
    // The limit stays at 1 or more even where the frame is larger than the area and leaves a room
    // of zero or negative size.
    inside.setSize(std::min(inside.getWidth(), std::max(1, room.getWidth())),
                   std::min(inside.getHeight(), std::max(1, room.getHeight())));
    return keptInside(inside, room);
}

StartWindow placeAtStart(const std::optional<StoredWindow>& stored, std::span<const ScreenArea> screens)
{
    // Must come first: screens.front() below is undefined on an empty span.
    if (screens.empty())
        return {{0, 0, kEditorDefaultWidth, kEditorDefaultHeight}, 1.0};

    // The stored place counts where its title bar (a little inside its top-left corner) is on a screen.
    const ScreenArea* storedScreen = nullptr;
    juce::Point<int> storedPlace;
    if (stored.has_value())
    {
        // Screens may differ in scale, so the stored pixels are converted anew for each one, and a
        // screen counts only if the converted point lands on that same screen. A stored x of 3000
        // is 1500 at scale 2 but 3000 at scale 1.
        for (const ScreenArea& screen : screens)
        {
            const juce::Point<int> place(static_cast<int>(std::lround(stored->x / screen.scale)),
                                         static_cast<int>(std::lround(stored->y / screen.scale)));
            if (screenAt(screens, place + juce::Point<int>(20, 4)) == &screen)
            {
                storedScreen = &screen;
                storedPlace = place;
                break;
            }
        }
    }
    const ScreenArea& screen = storedScreen != nullptr ? *storedScreen : screens.front();
    const juce::Rectangle<int> room = roomFor(screen);
    // Back to the screen's pixels, the unit the stored screen size is in.
    const int screenWidth = static_cast<int>(std::lround(screen.userArea.getWidth() * screen.scale));
    const int screenHeight = static_cast<int>(std::lround(screen.userArea.getHeight() * screen.scale));
    // One smaller dimension is enough to drop the stored size, zoom and place. An equal or larger
    // screen keeps them.
    const bool fresh = !stored.has_value() || stored->screenWidth > screenWidth || stored->screenHeight > screenHeight;

    StartWindow start;
    juce::Point<int> size;
    if (fresh)
    {
        // In a room of 1000 x 700 this ends at 0.8 (960 x 640), since 0.9 would need 1080 across.
        start.zoom = kEditorZoomSteps[0];
        for (const double step : kEditorZoomSteps)
            if (step <= 1.0 && scaled(kEditorDefaultWidth, step) <= room.getWidth() &&
                scaled(kEditorDefaultHeight, step) <= room.getHeight())
                start.zoom = step;
        size = {scaled(kEditorDefaultWidth, start.zoom), scaled(kEditorDefaultHeight, start.zoom)};
    }
    else
    {
        // A stored zoom need not be one of the steps, so it is snapped first and only then lowered
        // to fit.
        start.zoom = largestZoomThatFits(nearestZoomStep(stored->zoom), {room.getWidth(), room.getHeight()});
        const juce::Point<int> smallest = smallestWindow(start.zoom);
        size = {std::max(static_cast<int>(std::lround(stored->width / screen.scale)), smallest.x),
                std::max(static_cast<int>(std::lround(stored->height / screen.scale)), smallest.y)};
    }
    // Needed even after the zoom search, which falls back to the smallest step when nothing fits.
    size = {std::min(size.x, room.getWidth()), std::min(size.y, room.getHeight())};

    if (!fresh && storedScreen != nullptr)
        start.bounds = keptInside({storedPlace.x, storedPlace.y, size.x, size.y}, room);
    else
        start.bounds = juce::Rectangle<int>(size.x, size.y).withCentre(room.getCentre());
    return start;
}

} // namespace orx
