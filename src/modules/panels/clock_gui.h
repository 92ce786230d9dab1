#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The clock's panel: swing as a percentage, the tempo in whole BPM, the division as a note value, and a play
    button that draws a play triangle when stopped and a stop square while running. */
class ClockGUI : public ModuleGUI
{
public:
    ClockGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
