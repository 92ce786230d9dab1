#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The input's panel in the small row, sized by its image: the input volume and the level ladders. */
class StereoAudioInGUI : public ModuleGUI
{
public:
    StereoAudioInGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
