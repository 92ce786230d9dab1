#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The ADSR's panel: the three times in seconds, the sustain level in volts. */
class ADSRGUI : public ModuleGUI
{
public:
    ADSRGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
