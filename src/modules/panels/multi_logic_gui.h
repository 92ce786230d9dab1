#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The logic module's panel: its definition alone. */
class MultiLogicGUI : public ModuleGUI
{
public:
    MultiLogicGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
