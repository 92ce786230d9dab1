#pragma once

#include "gui/sketch/sketch_text_display.h"

namespace VoltariumGUI
{

/** The definition text display "text-display-right": centred vertically, right-aligned. */
class SketchTextDisplayRight : public SketchTextDisplay
{
public:
    explicit SketchTextDisplayRight(const TextStyle& style) : SketchTextDisplay(style) {}
};

} // namespace VoltariumGUI
