#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The mono keyboard's panel in the small row: its outputs and their LEDs. */
class MasterMidiToCVGUI : public ModuleGUI
{
public:
    MasterMidiToCVGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
