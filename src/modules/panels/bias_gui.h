#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The bias module's panel: its definition alone. */
class BiasGUI : public ModuleGUI
{
public:
    BiasGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
