/*
 * Builds the reverb's panel from its definition, with no knob setup of its own, and registers it
 * under "OutputEffectReverb". The help page is the general "effects" one.
 */
#include "modules/panels/output_effect_reverb_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

OutputEffectReverbGUI::OutputEffectReverbGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("output-effect-reverb", false);
    SetHelpPage("effects");
}

namespace
{

const Voltarium::ModuleRegistration outputEffectReverbGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<OutputEffectReverbGUI>("OutputEffectReverb");
});

} // namespace

} // namespace VoltariumGUI
