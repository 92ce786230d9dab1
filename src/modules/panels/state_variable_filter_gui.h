#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The stereo state-variable filter's panel: cutoff in hertz and as a note, Q, the LP/HP mix, growl and FM depth. */
class StateVariableFilter2ChGUI : public ModuleGUI
{
public:
    StateVariableFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
