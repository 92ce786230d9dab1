#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The output reverb's panel. Its move strip is empty, so presses reach its knobs right up to the top. */
class OutputEffectReverbGUI : public ModuleGUI
{
public:
    OutputEffectReverbGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

    int GetHandleHeight() override { return 0; }
};

} // namespace VoltariumGUI
