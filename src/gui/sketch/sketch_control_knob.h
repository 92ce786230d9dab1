#pragma once

#include "gui/knob/knob.h"
#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** A knob built from a definition record. The configuration setters reach the knob and its value model;
    SetupControl binds it to the module input its link names: the input's own value, one of its modulation
    amounts (mod >= 1) or, for an audio input, its attenuator. */
class SketchControlKnob : public SketchControl, public Knob
{
public:
    explicit SketchControlKnob(const KnobStyle& style);

    std::string GetTypeName() override { return "knob"; }

    SketchControl& SetRange(double minimum, double maximum) override;
    SketchControl& SetRange(double minimum, double maximum, double defaultValue) override;
    SketchControl& SetValueIncrement(double normal, double fine) override;
    /** The travel divided into `normal` steps, and into `fine` steps when that is positive (else the value
        model's default fine step). */
    SketchControl& SetDivision(double normal, double fine) override;
    SketchControl& SetQuantizationStep(double step) override;
    SketchControl& SetTaper(int taper) override;
    SketchControl& SetupBubble(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third) override;
    /** userData is the panel's Voltarium::Module*. */
    void SetupControl(void* userData) override;
};

} // namespace VoltariumGUI
