#pragma once

#include "gui/indicators/led.h"
#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** An LED built from a definition record. It follows the module's LED variable, CV output or CV input named by
    its link; a record with exactly one value lights it only while the variable equals that value. */
class SketchLed : public Led, public SketchControl
{
public:
    SketchLed(const std::string& imageName, int size) : Led(imageName, size) {}

    std::string GetTypeName() override { return "led"; }
    /** userData is the panel's Voltarium::Module*. */
    void SetupControl(void* userData) override;
};

} // namespace VoltariumGUI
