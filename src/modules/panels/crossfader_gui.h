#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The crossfader's panel in the small row, sized by its image: definition "crossfader-<channels>ch", the
    crossfade as a percentage and the audio modulation depth as an attenuverter. */
template <int Channels>
class CrossfaderGUI : public ModuleGUI
{
public:
    CrossfaderGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

extern template class CrossfaderGUI<2>;

} // namespace VoltariumGUI
