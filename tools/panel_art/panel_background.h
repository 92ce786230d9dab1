#pragma once

// Paints the background of one panel from its definition: the body with its title, under every control the part
// that the control does not draw itself (jack sockets, knob bodies and scales, LED sockets, display faces, button
// wells), and beside every jack, knob and button the display name of the port it binds.
//
// Records may carry keys for the art alone, which the definition loader ignores: "label" replaces the port's
// display name (the empty text leaves the control unlabelled) and "side" ("above", the default, "below",
// "left" or "right") places it. On a placeholder, "art" names what is painted under the panel class's own
// component: "object-strip" (the resonator filter's six object boxes) or "well" (a dark recess). On an invisible
// push button it names the face painted under it: "white-key" or "black-key" (a piano key of the record's size).

#include <juce_graphics/juce_graphics.h>

#include "core/llon/llon.h"

#include <string>

namespace Voltarium
{
class Module;
}

namespace VoltariumArt
{

class ArtFonts;
struct PanelEntry;

/** The display name of the port a link names, or the empty text when the module has no such port. */
std::string GetPortDisplayName(Voltarium::Module& module, const std::string& link);

/** Paints the panel in points onto a context of the panel's size. */
void PaintPanelBackground(juce::Graphics& g, const PanelEntry& panel, const std::string& title,
                          const orx::Llon& definition, Voltarium::Module& module, const ArtFonts& fonts);

} // namespace VoltariumArt
