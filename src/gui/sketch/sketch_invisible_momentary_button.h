#pragma once

#include "gui/buttons/momentary_button.h"
#include "gui/sketch/sketch_control.h"

#include <functional>

namespace VoltariumGUI
{

/** A push button that the panel image shows, or that the panel draws itself through a painting function; it
    repaints whenever the variable it is bound to changes. */
class SketchInvisibleMomentaryButton : public MomentaryButton, public SketchControl
{
public:
    /** (button, graphics, highlighted, down, current value of the bound variable) */
    using Painter = std::function<void(SketchInvisibleMomentaryButton&, juce::Graphics&, bool, bool, float)>;

    std::string GetTypeName() override { return "push-button"; }
    /** userData is the panel's Voltarium::Module*. */
    void SetupControl(void* userData) override;

    /** Replaces the painting function; an empty one draws nothing. */
    void SetPainter(Painter painter) { _painter = std::move(painter); }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void ControlTimerTick() override;

private:
    Painter _painter;
    float _lastValue = 0.0f;
};

} // namespace VoltariumGUI
