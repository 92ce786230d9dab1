/*
 * Builds the scale module's panel from the "scale" definition, adds its help page and registers it
 * as "Scale", with no knob setup in code.
 */
#include "modules/panels/scale_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

ScaleGUI::ScaleGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("scale", false);
    SetHelpPage("scale");
}

namespace
{

const Voltarium::ModuleRegistration scaleGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ScaleGUI>("Scale");
});

} // namespace

} // namespace VoltariumGUI
