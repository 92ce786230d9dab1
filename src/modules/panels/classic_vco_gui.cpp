/*
 * Builds the classic oscillator's panel and registers it for "ClassicVCO". The constructor loads
 * the definition, hands the tuning displays to SetupOscillatorTuning, then sets up two more knobs
 * from ClassicVCOControls.
 */
#include "modules/panels/classic_vco_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/classic_vco_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

ClassicVCOGUI::ClassicVCOGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 160, false), _tuning(module)
{
    LoadGUIDefinition("classic-vco", false);
    SetHelpPage("classic-vco");
    // _tuning was built from the module in the initialiser list, so it is ready here.
    SetupOscillatorTuning(*this, _tuning);
    using Controls = VoltariumModules::ClassicVCOControls;
    SetupKnob(*this, Controls::kFMAmount);
    SetupKnob(*this, Controls::kPulseWidth);
}

namespace
{

const Voltarium::ModuleRegistration classicVcoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ClassicVCOGUI>("ClassicVCO");
});

} // namespace

} // namespace VoltariumGUI
