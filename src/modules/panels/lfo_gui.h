#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The LFO's panel: rate with its tempo reading, pulse width, phase and randomness as percentages. */
class LFOGUI : public ModuleGUI
{
public:
    LFOGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
