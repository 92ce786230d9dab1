#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The equalizer filter's small-row panel: cutoff in hertz and as a note, Q, and the band's and the output's gains
    in decibels. */
template <int kChannels>
class EqFilterGUI : public ModuleGUI
{
public:
    EqFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
