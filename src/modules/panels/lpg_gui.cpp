/*
 * Builds the low-pass gate's panel from the "lpg" definition, sets up its two level knobs, bias
 * and ping level from the module's control descriptions, and registers it.
 */
#include "modules/panels/lpg_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/lpg_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

LPGGUI::LPGGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("lpg", false);
    SetHelpPage("lpg");
    using Controls = VoltariumModules::LPGControls;
    SetupKnob(*this, Controls::kCV1Level);
    SetupKnob(*this, Controls::kCV2Level);
    SetupKnob(*this, Controls::kBias);
    SetupKnob(*this, Controls::kPingLevel);
}

namespace
{

// The string is the name the factory files this panel under.
const Voltarium::ModuleRegistration lpgGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LPGGUI>("LPG");
});

} // namespace

} // namespace VoltariumGUI
