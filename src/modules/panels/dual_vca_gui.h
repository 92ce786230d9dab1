#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The VCA's panel: the control inputs' attenuators in percent and decibels, the bias in volts. */
class DualVCAGUI : public ModuleGUI
{
public:
    DualVCAGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
