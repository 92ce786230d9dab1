/*
 * Loads the pulse panel, ties its length display to the "inX100" switch and sets up four knobs.
 */
#include "modules/panels/pulse_gui.h"

#include "core/module_registration.h"
#include "core/voltarium_module.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/pulse_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

PulseGUI::PulseGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("pulse", false);
    SetHelpPage("pulse");
    // The display keeps a pointer, not a value, so each formatting reads the switch afresh.
    // Without a module it stays null and lengths read in milliseconds.
    if (module != nullptr)
        _timeDisplay.x100 = module->GetCVInputValuePointer("inX100");
    using Controls = VoltariumModules::PulseControls;
    SetupKnob(*this, Controls::kLength, {&_timeDisplay});
    SetupKnob(*this, Controls::kCutoff);
    SetupKnob(*this, Controls::kAmplitude);
    SetupKnob(*this, Controls::kBoost);
}

namespace
{

const Voltarium::ModuleRegistration pulseGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<PulseGUI>("Pulse");
});

} // namespace

} // namespace VoltariumGUI
