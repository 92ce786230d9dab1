/*
 * Builds both panels of the four-voltage module through one base constructor, which loads the
 * given definition and sets up the same four knobs. The derived classes differ only in the size,
 * row, definition and help page they pass.
 */
#include "modules/panels/macros4_gui.h"

#include "core/module_registration.h"
#include "modules/controls/macros_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

Macros4PanelBase::Macros4PanelBase(ModuleServiceProvider* provider, Voltarium::Module* module, int width,
                                   bool oneUnitRow, const std::string& definition, const std::string& helpPage)
    : ModuleGUI(provider, module, width, oneUnitRow)
{
    LoadGUIDefinition(definition, false);
    SetHelpPage(helpPage);
    // All four knobs share one control description and one formatter; the formatter is a member
    // passed by address, so it belongs to this panel and must not be used after it.
    for (const char* knob : {"inValue1", "inValue2", "inValue3", "inValue4"})
        SetupKnob(*this, VoltariumModules::MacrosControls::kVoltage, knob, {&_biVolts});
}

Macros4SmallGUI::Macros4SmallGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : Macros4PanelBase(provider, module, 0, true, "macros-4-1u", "macros")
{}

Voltage4GUI::Voltage4GUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : Macros4PanelBase(provider, module, 60, false, "voltage-4", "voltage-source")
{}

namespace
{

const Voltarium::ModuleRegistration macros4GuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<Macros4SmallGUI>("Macros4Small");
    factory.RegisterModuleGUI<Voltage4GUI>("Voltage4");
});

} // namespace

} // namespace VoltariumGUI
