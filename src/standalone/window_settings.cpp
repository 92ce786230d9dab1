/*
 * Turns the stored window into JSON text and back, and reads it from its file. readStoredWindow
 * loads the text and hands it to parseStoredWindow, which checks each member through one range
 * test and gives back either a complete StoredWindow or none, never a partly filled one.
 * formatStoredWindow writes the same seven keys that the parser looks up, so a key changed in one
 * must change in the other.
 */
#include "standalone/window_settings.h"

#include "standalone/standalone_settings.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace orx
{
namespace
{

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
/** Larger than any screen: a number beyond it is damage, not a place. */
constexpr double kMaxCoordinate = 1 << 20;

/** The member as an int within [low, kMaxCoordinate]; none when it is missing, not a number or out of range. */
std::optional<int> coordinate(const nlohmann::json& object, const char* key, double low)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    // Checked before rounding, because converting a huge or non-finite number to int gives no
    // dependable result. It also means 0.9 fails a lower limit of 1 instead of being rounded up to
    // it.
    if (!std::isfinite(value) || value < low || value > kMaxCoordinate)
        return std::nullopt;
    return static_cast<int>(std::lround(value));
}

} // namespace

std::optional<StoredWindow> parseStoredWindow(std::string_view text)
{
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception; that value is not an object, so the next check covers damaged text too.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto x = coordinate(object, "x", -kMaxCoordinate);
    const auto y = coordinate(object, "y", -kMaxCoordinate);
    const auto width = coordinate(object, "width", 1);
    const auto height = coordinate(object, "height", 1);
    const auto screenWidth = coordinate(object, "screen_width", 1);
    const auto screenHeight = coordinate(object, "screen_height", 1);
    const auto zoom = object.find("zoom");
    if (!x || !y || !width || !height || !screenWidth || !screenHeight || zoom == object.end() || !zoom->is_number())
        return std::nullopt;
    const double factor = zoom->get<double>();
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (!(factor >= kMinZoom && factor <= kMaxZoom))
        return std::nullopt;
    // Positional, so the order must follow the members of StoredWindow, with the zoom between the
    // two pairs of sizes.
    return StoredWindow{*x, *y, *width, *height, factor, *screenWidth, *screenHeight};
}

std::string formatStoredWindow(const StoredWindow& window)
{
    // nlohmann's object keeps its keys in ascending order.
    const nlohmann::json object = {{"x", window.x},
                                   {"y", window.y},
                                   {"width", window.width},
                                   {"height", window.height},
                                   {"zoom", std::round(window.zoom * 100.0) / 100.0},
                                   {"screen_width", window.screenWidth},
                                   {"screen_height", window.screenHeight}};
    return object.dump(4) + "\n";
}

juce::File getWindowSettingsFile()
{
    return getStandaloneDataFolder().getChildFile("Settings").getChildFile("Window.json");
}

std::optional<StoredWindow> readStoredWindow(const juce::File& file)
{
    if (!file.existsAsFile())
        return std::nullopt;
    const juce::String text = file.loadFileAsString();
    // The view points into `text`, which must outlive the parse.
    return parseStoredWindow(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

} // namespace orx
