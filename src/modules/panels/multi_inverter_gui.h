#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The inverter's panel: its definition alone. */
class MultiInverterGUI : public ModuleGUI
{
public:
    MultiInverterGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
