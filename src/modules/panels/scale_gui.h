#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The scale module's panel: its definition alone. */
class ScaleGUI : public ModuleGUI
{
public:
    ScaleGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
