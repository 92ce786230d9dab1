#pragma once

#include "gui/panel/module_gui.h"
#include "modules/panels/pulse_time_display.h"

namespace VoltariumGUI
{

/** The pulse generator's panel: the length in the unit the "x100" switch selects, the cut-off in hertz, the
    amplitude in volts and the filter gain in decibels. */
class PulseGUI : public ModuleGUI
{
public:
    PulseGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

private:
    PulseTimeDisplay _timeDisplay;
};

} // namespace VoltariumGUI
