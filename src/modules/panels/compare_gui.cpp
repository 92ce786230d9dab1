/*
 * Builds the compare panel from its "compare" definition and help page, with no knob setup in
 * code, and registers it for "Compare".
 */
#include "modules/panels/compare_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

CompareGUI::CompareGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("compare", false);
    SetHelpPage("compare");
}

namespace
{

const Voltarium::ModuleRegistration compareGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CompareGUI>("Compare");
});

} // namespace

} // namespace VoltariumGUI
