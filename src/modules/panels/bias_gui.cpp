/*
 * Builds the bias panel from its "bias" definition and help page alone, and registers it for the
 * "Bias" module type.
 */
#include "modules/panels/bias_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

BiasGUI::BiasGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("bias", false);
    SetHelpPage("bias");
}

namespace
{

const Voltarium::ModuleRegistration biasGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<BiasGUI>("Bias");
});

} // namespace

} // namespace VoltariumGUI
