#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The master clock's panel in the 1U row: the standalone program shows its own tempo controls, a plug-in the
    host-sync ones. Swing reads as a percentage, the tempo in whole BPM, the division as a note value. */
class MasterClockGUI : public ModuleGUI
{
public:
    MasterClockGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
