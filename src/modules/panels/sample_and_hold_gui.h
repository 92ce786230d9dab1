#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The sample and hold's panel: its definition alone. */
class SampleAndHoldGUI : public ModuleGUI
{
public:
    SampleAndHoldGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
