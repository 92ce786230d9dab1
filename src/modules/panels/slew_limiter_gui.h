#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The slew limiter's panel: its time and its rise/fall balance. */
class SlewLimiterGUI : public ModuleGUI
{
public:
    SlewLimiterGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
