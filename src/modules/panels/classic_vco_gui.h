#pragma once

#include "gui/panel/module_gui.h"
#include "modules/panels/oscillator_tuning.h"

namespace VoltariumGUI
{

/** The classic oscillator's panel: tuning bubbles that read the effective frequency, FM depth and pulse width as
 * percentages. */
class ClassicVCOGUI : public ModuleGUI
{
public:
    ClassicVCOGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

private:
    OscillatorTuningDisplays _tuning;
};

} // namespace VoltariumGUI
