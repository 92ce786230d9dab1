/*
 * Builds the LFO's panel from the "lfo" definition, sets up its four knobs from the module's
 * shared control descriptions, and registers the panel under "LFO".
 */
#include "modules/panels/lfo_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/lfo_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

LFOGUI::LFOGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 100, false)
{
    LoadGUIDefinition("lfo", false);
    SetHelpPage("lfo");
    using Controls = VoltariumModules::LFOControls;
    SetupKnob(*this, Controls::kFrequency);
    SetupKnob(*this, Controls::kPulseWidth);
    SetupKnob(*this, Controls::kPhase);
    SetupKnob(*this, Controls::kRandom);
}

namespace
{

// A namespace-scope object, so the registration needs no explicit call from elsewhere.
const Voltarium::ModuleRegistration lfoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LFOGUI>("LFO");
});

} // namespace

} // namespace VoltariumGUI
