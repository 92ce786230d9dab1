#pragma once

#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** A rectangle of the panel that the panel fills with a component of its own (a display, a keyboard). It is not a
    component itself and is never bound to the module; its record's id names it to the panel. */
class SketchControlPlaceholder : public SketchControl
{
public:
    std::string GetTypeName() override { return "placeholder"; }
};

} // namespace VoltariumGUI
