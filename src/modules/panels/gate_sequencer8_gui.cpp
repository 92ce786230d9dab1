/*
 * Builds the gate sequencer's panel and supplies the length-knob setup that the gate and CV
 * sequencer's panel calls as well. Either panel has to load its layout first, since the setup
 * finds the knob by name.
 */
#include "modules/panels/gate_sequencer8_gui.h"

#include "core/module_registration.h"
#include "gui/knob/knob.h"
#include "gui/sketch/sketch_control.h"
#include "modules/controls/gate_sequencer_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

void SetupSequenceLengthKnob(GUIDefinitionLoader& panel)
{
    SetupKnob(panel, VoltariumModules::GateSequencerControls::kLength);
    // The travel spans 210 degrees, so eight evenly spaced lengths lie 210 / 7 = 30 degrees apart.
    // If the control is missing or is no Knob, its angles are left alone.
    if (auto* knob = dynamic_cast<Knob*>(panel.Get("inSequenceLength")))
        knob->SetAngleRange(-105.0f, 105.0f);
}

GateSequencer8GUI::GateSequencer8GUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 140, false)
{
    LoadGUIDefinition("gate-sequencer", false);
    SetHelpPage("gate-sequencer");
    SetupSequenceLengthKnob(*this);
}

namespace
{

const Voltarium::ModuleRegistration gateSequencer8GuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<GateSequencer8GUI>("GateSequencer8");
});

} // namespace

} // namespace VoltariumGUI
