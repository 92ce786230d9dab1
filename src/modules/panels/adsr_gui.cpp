/*
 * Builds the ADSR panel. The constructor loads the "adsr" definition and sets up the four envelope
 * knobs from the control descriptions in ADSRControls, and the registration object ties the panel
 * class to the "ADSR" module type.
 */
#include "modules/panels/adsr_gui.h"

#include "core/module_registration.h"
#include "modules/controls/adsr_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

ADSRGUI::ADSRGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 120, false)
{
    LoadGUIDefinition("adsr", false);
    SetHelpPage("adsr");
    using Controls = VoltariumModules::ADSRControls;
    SetupKnob(*this, Controls::kAttack);
    SetupKnob(*this, Controls::kDecay);
    SetupKnob(*this, Controls::kSustain);
    SetupKnob(*this, Controls::kRelease);
}

namespace
{

const Voltarium::ModuleRegistration adsrGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ADSRGUI>("ADSR");
});

} // namespace

} // namespace VoltariumGUI
