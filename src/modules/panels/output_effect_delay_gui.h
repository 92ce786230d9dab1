#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The output delay's panel. Moving its delay-time knob (and starting or ending a drag) clears the echo lines,
    so a new time never replays the old echoes at a bent pitch. Its move strip is empty, like the reverb's. */
class OutputEffectDelayGUI : public ModuleGUI
{
public:
    OutputEffectDelayGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

    int GetHandleHeight() override { return 0; }
};

} // namespace VoltariumGUI
