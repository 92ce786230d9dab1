#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The compare module's panel: its definition alone; every jack and LED is bound by port name. */
class CompareGUI : public ModuleGUI
{
public:
    CompareGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
