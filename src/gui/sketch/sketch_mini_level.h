#pragma once

#include "gui/indicators/mini_level.h"
#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** A mini level meter built from a definition record; it follows the module's LED variable named by its link. */
class SketchMiniLevel : public MiniLevel, public SketchControl
{
public:
    SketchMiniLevel(int width, int height, juce::Colour colour, int mode) : MiniLevel(width, height, colour, mode) {}

    std::string GetTypeName() override { return "level"; }
    /** userData is the panel's Voltarium::Module*. */
    void SetupControl(void* userData) override;
};

} // namespace VoltariumGUI
