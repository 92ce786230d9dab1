#pragma once

// "Window.json": where the program's window was, how large, at which zoom, and the size of the screen it was on,
// all in the screen's own pixels (so that a changed desktop scale reads them right). Reading never stops the
// program: a missing or damaged file is no file, and the window opens as at a first start.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>

namespace orx
{

/** The window as the program left it. Sizes are of the window's inside (without a window manager's frame). */
struct StoredWindow
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double zoom = 1.0;       ///< the editor's zoom, relative to the desktop's scale
    int screenWidth = 0;     ///< the user area of the screen the window was on
    int screenHeight = 0;

    bool operator==(const StoredWindow&) const = default;
};

/** The stored window of a file's text; none when the text is not an object with every member a number in range
    (sizes and the screen's above 0, the zoom within 0.25..4). */
std::optional<StoredWindow> parseStoredWindow(std::string_view text);

/** The file's text: one JSON object, keys in ascending order. */
std::string formatStoredWindow(const StoredWindow& window);

/** ".../Orrexa/Voltarium KX-4/Settings/Window.json" below the user's configuration folder. */
juce::File getWindowSettingsFile();

/** The stored window of the file; none when it is missing or unusable. */
std::optional<StoredWindow> readStoredWindow(const juce::File& file);

} // namespace orx
