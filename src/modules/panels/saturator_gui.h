#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The saturator's small-row panel: gains in percent and decibels, saturation in decibels, bias in volts and the
 * dry/wet mix. */
class SaturatorGUI : public ModuleGUI
{
public:
    SaturatorGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
