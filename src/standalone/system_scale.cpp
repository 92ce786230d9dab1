/*
 * Reads the resolution set for the X session, turns it into a scale and hands that to JUCE unless
 * the desktop scales already. Parsing and decision depend on their arguments alone; the X server
 * and the JUCE desktop are touched only by the last two functions.
 */
#include "standalone/system_scale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <charconv>

namespace orx
{
namespace
{

constexpr double kBaseDpi = 96.0;
constexpr float kScaleThreshold = 1.1f;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

float xftDpiScale(std::string_view resources)
{
    constexpr std::string_view kKey = "Xft.dpi:";
    while (!resources.empty())
    {
        const auto end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // A last line without a line end leaves nothing over, which ends the loop.
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        const std::string_view value = trimmed(line.substr(kKey.size()));
        double dpi = 0.0;
        const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        // The number must fill the whole value, so "96dpi" is refused. The first matching line
        // decides, even when it is bad.
        if (error != std::errc() || rest != value.data() + value.size() || !(dpi >= 1.0 && dpi <= 10.0 * kBaseDpi))
            return 1.0f;
        return static_cast<float>(dpi / kBaseDpi);
    }
    return 1.0f;
}

float startScale(double displayScale, float systemScale)
{
    if (displayScale > 1.0)
        return 1.0f; // scaling once more would double it
    // 105 dpi gives about 1.09 and is left at 1; 120 dpi gives 1.25 and is used.
    return systemScale > kScaleThreshold ? systemScale : 1.0f;
}

std::string readXResources()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    std::string resources;
    // Copied before the display closes, because the text belongs to the connection.
    if (const char* text = XResourceManagerString(display))
        resources = text;
    XCloseDisplay(display);
    return resources;
}

void honourSystemDpiScale()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return;
    // JUCE's display scale includes the global factor, so dividing it out leaves the desktop's
    // own.
    const float scale = startScale(display->scale / desktop.getGlobalScaleFactor(), xftDpiScale(readXResources()));
    if (scale != 1.0f)
        desktop.setGlobalScaleFactor(scale);
}

} // namespace orx
