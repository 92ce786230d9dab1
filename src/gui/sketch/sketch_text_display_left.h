#pragma once

#include "gui/sketch/sketch_text_display.h"

namespace VoltariumGUI
{

/** The definition text display "text-display-left": centred vertically, left-aligned. */
class SketchTextDisplayLeft : public SketchTextDisplay
{
public:
    explicit SketchTextDisplayLeft(const TextStyle& style) : SketchTextDisplay(style) {}
};

} // namespace VoltariumGUI
