/*
 * Builds the master clock's panel, choosing its definition by whether the program runs standalone,
 * then attaches the readings for swing, tempo and division.
 */
#include "modules/panels/master_clock_gui.h"

#include "core/module_registration.h"
#include "core/standalone_flag.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/clock_controls.h"
#include "modules/panels/clock_bpm_formatter.h"
#include "modules/panels/div_formatter.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

MasterClockGUI::MasterClockGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 240, true)
{
    // The flag is read once, here, so it has to be set before the panel is built; a later change
    // does not swap the definition.
    LoadGUIDefinition(Voltarium::IsStandaloneFlagSet() ? "master-clock-standalone" : "master-clock-plug-in", false);
    SetHelpPage("master-clock");
    SetupKnob(*this, VoltariumModules::ClockControls::kSwing);
    // These two are addressed by element id and use formatter objects shared between panels.
    SetFormatter("outTempoWithoutMod", &sharedFormatter<ClockBPMFormatter>);
    SetFormatter("text-display-center:inDiv", &sharedFormatter<DivFormatter>);
}

namespace
{

const Voltarium::ModuleRegistration masterClockGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<MasterClockGUI>("MasterClock");
});

} // namespace

} // namespace VoltariumGUI
