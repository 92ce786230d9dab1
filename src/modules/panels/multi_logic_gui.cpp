/*
 * Builds the logic module's panel from its definition and help page, with no controls set up in
 * code, and registers it under "MultiLogic".
 */
#include "modules/panels/multi_logic_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

MultiLogicGUI::MultiLogicGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("logic", false);
    SetHelpPage("logic");
}

namespace
{

const Voltarium::ModuleRegistration multiLogicGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<MultiLogicGUI>("MultiLogic");
});

} // namespace

} // namespace VoltariumGUI
