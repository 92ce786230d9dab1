#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The left/right to mid/side converter's panel: jacks only. */
class LeftRightToMidSideGUI : public ModuleGUI
{
public:
    LeftRightToMidSideGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

/** The mid/side to left/right converter's panel: jacks only. */
class MidSideToLeftRightGUI : public ModuleGUI
{
public:
    MidSideToLeftRightGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
