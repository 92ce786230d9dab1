/*
 * Builds the inverter's panel from its definition and help page, with no controls set up in code,
 * and registers it under "MultiInverter".
 */
#include "modules/panels/multi_inverter_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

MultiInverterGUI::MultiInverterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("inverter", false);
    SetHelpPage("inverter");
}

namespace
{

const Voltarium::ModuleRegistration multiInverterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<MultiInverterGUI>("MultiInverter");
});

} // namespace

} // namespace VoltariumGUI
