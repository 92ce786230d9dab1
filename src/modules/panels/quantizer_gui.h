#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The quantizer's panel: the fine tuning read in cents and as the tuning of A. */
class QuantizerGUI : public ModuleGUI
{
public:
    QuantizerGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
