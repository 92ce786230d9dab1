/*
 * Builds the sample and hold's panel from its definition without further knob setup, and registers
 * it as "SampleAndHold", while definition and help page use "sample-and-hold".
 */
#include "modules/panels/sample_and_hold_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

SampleAndHoldGUI::SampleAndHoldGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("sample-and-hold", false);
    SetHelpPage("sample-and-hold");
}

namespace
{

const Voltarium::ModuleRegistration sampleAndHoldGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<SampleAndHoldGUI>("SampleAndHold");
});

} // namespace

} // namespace VoltariumGUI
