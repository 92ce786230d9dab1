#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>

namespace VoltariumGUI
{

/** The module browser's picture of a module type: the type's panel drawn into an RGB image of twice the panel's
    size, with the image property "scaling" 0.5 so that drawers show it at the panel's size.

    The panel is built over a module of a private graph (44.1 kHz, blocks of 22 frames) inside a private rack
    system (2 rows of 1000, no undo), both made on the first render and kept until the framework shuts down; the
    module and the panel are gone again when the function returns. Null when the type (or the type an alias names) has no
    module or no panel. Message thread. */
std::shared_ptr<const juce::Image> RenderPanelImage(const std::string& typeName);

/** Makes RenderPanelImage the module type registry's renderer of panel images, unless one is installed. */
void InstallPanelImageRenderer();

} // namespace VoltariumGUI
