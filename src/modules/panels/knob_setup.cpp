/*
 * Passes a knob declaration's taper and steps on to the named control, leaving out whatever the
 * declaration does not set.
 */
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI::KnobSetupDetail
{

void SetupKnobSteps(GUIDefinitionLoader& loader, const std::string& name, const VoltariumModules::KnobFields& knob)
{
    if (knob.taper)
        loader.SetAudioTaper(name, *knob.taper);
    // Zero means not declared, and the control keeps its own setting. The fine step goes along
    // only with a nonzero step, so on its own it has no effect.
    if (knob.step != 0.0)
        loader.SetValueIncrement(name, knob.step, knob.fineStep);
    if (knob.division != 0.0)
        loader.SetDivision(name, knob.division, knob.fineDivision);
    if (knob.quantizationStep != 0.0)
        loader.SetQuantizationStep(name, knob.quantizationStep);
}

} // namespace VoltariumGUI::KnobSetupDetail
