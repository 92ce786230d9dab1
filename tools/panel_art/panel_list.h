#pragma once

// Every panel definition the product ships, with the module type whose ports it binds and the panel's size.
// The art tool paints one background per entry; the tests check every entry against a real module.

#include <string>
#include <vector>

namespace VoltariumArt
{

struct PanelEntry
{
    /** Definition name: the ".orx-gui" file and the panel image share it. */
    std::string definition;
    /** Registered module type whose ports the definition's links name. */
    std::string moduleType;
    /** Size of the panel (or of the child image, for a definition loaded as one) in points. */
    int width = 0;
    int height = 0;
    /** Text painted as the panel's title; empty for the module's display name, "-" for none. */
    std::string title;
};

/** Full-height panels are 345 points high, panels of the small row 138. */
inline constexpr int kFullHeight = 345;
inline constexpr int kSmallRowHeight = 138;

const std::vector<PanelEntry>& GetPanelList();

} // namespace VoltariumArt
