#pragma once

#include "gui/panel/module_gui.h"
#include "modules/panels/oscillator_tuning.h"

namespace VoltariumGUI
{

/** The compact oscillator's panel: tuning bubbles that read the effective frequency, shape and sub-FM depth as
 * percentages. */
class CompactVCOGUI : public ModuleGUI
{
public:
    CompactVCOGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

private:
    OscillatorTuningDisplays _tuning;
};

} // namespace VoltariumGUI
