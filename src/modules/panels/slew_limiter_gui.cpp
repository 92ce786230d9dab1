/*
 * Loads the slew limiter's definition, then sets up its time and skew knobs, and registers the
 * panel as "SlewLimiter".
 */
#include "modules/panels/slew_limiter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/slew_limiter_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

SlewLimiterGUI::SlewLimiterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("slew-limiter", false);
    SetHelpPage("slew-limiter");
    using Controls = VoltariumModules::SlewLimiterControls;
    SetupKnob(*this, Controls::kTime);
    SetupKnob(*this, Controls::kSkew);
}

namespace
{

// A namespace-scope object, so its constructor registers the panel without any explicit call; the
// string is the name the factory gets for it.
const Voltarium::ModuleRegistration slewLimiterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<SlewLimiterGUI>("SlewLimiter");
});

} // namespace

} // namespace VoltariumGUI
