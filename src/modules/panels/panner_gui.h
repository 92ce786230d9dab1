#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The panner's small-row panel: the position in percent and the audio modulation's attenuverter. */
class PannerGUI : public ModuleGUI
{
public:
    PannerGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
