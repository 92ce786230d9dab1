#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The stereo utility's small-row panel: width in percent, the bass-mono frequency in hertz, the balance and the
    output trim in decibels. */
class StereoUtil : public ModuleGUI
{
public:
    StereoUtil(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
