/*
 * Turns the size a script asks for into whole pixels that fit a display. Clamped gets its limits
 * through DisplayFor and applies them with Side; it needs a size that IsValid accepts, since a NaN
 * would pass through the clamp into the cast to int.
 */
#include "lua_host/gui/dialogs/script_window_size.h"

#include <algorithm>
#include <cmath>

namespace orx::script_window_size
{
namespace
{

const juce::Displays::Display* DisplayFor(const juce::Component* near)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (near != nullptr && near->isShowing())
        if (const auto* display = displays.getDisplayForRect(near->getScreenBounds()))
            return display;
    return displays.getPrimaryDisplay();
}

int Side(double value, int maximum)
{
    const double truncated = std::trunc(value);
    // Clamped as a double, so that a huge value fits before the cast; raising the upper bound to
    // kMinimumSide keeps the bounds in order. With a maximum of 800, 900.7 gives 800 and 10.7
    // gives 32.
    return static_cast<int>(std::clamp(truncated, double(kMinimumSide), double(std::max(maximum, kMinimumSide))));
}

} // namespace

bool IsValid(double width, double height)
{
    return std::isfinite(width) && std::isfinite(height) && width >= 0.0 && height >= 0.0;
}

juce::Point<int> Clamped(double width, double height, const juce::Component* near)
{
    int maxWidth = 1 << 20;
    int maxHeight = 1 << 20;
    if (const auto* display = DisplayFor(near))
    {
        maxWidth = display->userArea.getWidth();
        maxHeight = display->userArea.getHeight();
    }
    return {Side(width, maxWidth), Side(height, maxHeight)};
}

bool HasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace orx::script_window_size
