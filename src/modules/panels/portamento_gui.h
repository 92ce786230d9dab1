#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The glide's panel: its time. */
class PortamentoGUI : public ModuleGUI
{
public:
    PortamentoGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
