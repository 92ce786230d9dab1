#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The low-pass gate's panel: the two CV levels in percent, the bias and the ping level in volts. */
class LPGGUI : public ModuleGUI
{
public:
    LPGGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
