#pragma once

#include "gui/panel/module_gui.h"
#include "modules/panels/macro_bi_volts_formatter.h"

namespace VoltariumGUI
{

/** What the two panels of the four-voltage module share: each knob's bubble reads the bipolar and the unipolar
    output voltage. */
class Macros4PanelBase : public ModuleGUI
{
protected:
    Macros4PanelBase(ModuleServiceProvider* provider, Voltarium::Module* module, int width, bool oneUnitRow,
                     const std::string& definition, const std::string& helpPage);

private:
    MacroBiVoltsFormatter _biVolts;
};

/** The macros' panel in the small row, sized by its image. */
class Macros4SmallGUI : public Macros4PanelBase
{
public:
    Macros4SmallGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

/** The voltage source's full-height panel. */
class Voltage4GUI : public Macros4PanelBase
{
public:
    Voltage4GUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
