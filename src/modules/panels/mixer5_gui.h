#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The panel of the five-channel mixers: each volume in percent and decibels, the master level in decibels.
    <false, false> is "Mix 5"; <true, true> is "Polarizing Mix 5", whose volumes below the centre invert the
    signal and whose bubbles say so. */
template <bool Polarizing, bool ChannelOutputs>
class Mixer5GUI : public ModuleGUI
{
public:
    Mixer5GUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

extern template class Mixer5GUI<false, false>;
extern template class Mixer5GUI<true, true>;

/** "Mix 8": eight volumes in percent and decibels on a narrow panel. */
class MiniMixerGUI : public ModuleGUI
{
public:
    MiniMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

/** "Dual Mix": the three volumes of each of its two mixers in percent and decibels. */
class DualMixerGUI : public ModuleGUI
{
public:
    DualMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

/** The stereo five-channel mixer: volumes in percent and decibels (an inverted volume says so), the master level
    in decibels; the balance knobs show no bubble. */
template <bool Polarizing, bool ChannelOutputs>
class Mixer5_2ChGUI : public ModuleGUI
{
public:
    Mixer5_2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

extern template class Mixer5_2ChGUI<false, false>;

} // namespace VoltariumGUI
