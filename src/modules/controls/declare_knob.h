#pragma once

// The wrapper's side of a knob declaration: declares the port under the knob's name, range, reset and law.
//
//   DeclareControl(*this, LadderFilterControls::kCutoff, dsp.inCutoff);

#include "core/module.h"
#include "modules/controls/knob_control.h"

#include <string>

namespace VoltariumModules
{

/** The declaration of the knob's law, range and reset. */
inline Voltarium::VarInputDesc& DeclareKnobOfLaw(Voltarium::Module& module, const KnobFields& knob,
                                                 nd4::InputVar& port, const std::string& displayName)
{
    switch (knob.law)
    {
    case KnobLaw::SquareLaw:
        return knob.reset ? module.DeclareSquareLawKnob(displayName, port, knob.minimum, knob.maximum, *knob.reset)
                          : module.DeclareSquareLawKnob(displayName, port, knob.minimum, knob.maximum);
    case KnobLaw::Pan:
        // A pan knob always has a centre to return to: its start when the declaration names no other.
        return module.DeclarePanKnob(displayName, port, knob.minimum, knob.maximum, knob.reset.value_or(knob.start));
    case KnobLaw::Linear:
        break;
    }
    return knob.reset ? module.DeclareKnob(displayName, port, knob.minimum, knob.maximum, *knob.reset)
                      : module.DeclareKnob(displayName, port, knob.minimum, knob.maximum);
}

/** Declares port as the knob, under `name` (the knob's own name when empty: array knobs pass theirs). */
inline Voltarium::VarInputDesc& DeclareControl(Voltarium::Module& module, const KnobFields& knob, nd4::InputVar& port,
                                               const std::string& name = {})
{
    Voltarium::VarInputDesc& desc = DeclareKnobOfLaw(module, knob, port, name.empty() ? std::string(knob.name) : name);
    if (!knob.smooth)
        desc.smooth = false;
    return desc;
}

} // namespace VoltariumModules
