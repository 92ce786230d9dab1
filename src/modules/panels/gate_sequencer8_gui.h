#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The gate sequencer's panel: its length knob snaps to the eight lengths 1 to 8 over a shortened travel. */
class GateSequencer8GUI : public ModuleGUI
{
public:
    GateSequencer8GUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

/** The sequence-length knob both sequencers share: eight positions from 1 to 8 steps on 0..10 V. */
void SetupSequenceLengthKnob(GUIDefinitionLoader& panel);

} // namespace VoltariumGUI
