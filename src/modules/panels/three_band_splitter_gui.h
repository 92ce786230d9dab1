#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The three-band splitter's small-row panel: its two crossover frequencies read in hertz and as notes. */
template <int kChannels>
class ThreeBandSplitterGUI : public ModuleGUI
{
public:
    ThreeBandSplitterGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
