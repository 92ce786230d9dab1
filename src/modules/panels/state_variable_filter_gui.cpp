/*
 * Builds the two-channel state-variable filter's panel from its definition and registers it with
 * the module factory. The constructor loads the definition first and then sets up five knobs from
 * the descriptions in StateVariableFilterControls.
 */
#include "modules/panels/state_variable_filter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/state_variable_filter_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

StateVariableFilter2ChGUI::StateVariableFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("state-variable-filter-2ch", false);
    SetHelpPage("state-variable-filter");
    using Controls = VoltariumModules::StateVariableFilterControls;
    SetupKnob(*this, Controls::kCutoff);
    SetupKnob(*this, Controls::kQ);
    SetupKnob(*this, Controls::kGrowl);
    SetupKnob(*this, Controls::kLPHPMix);
    SetupKnob(*this, Controls::kFM);
}

namespace
{

// The key "SVF2Ch" is separate from the class name, so renaming the class leaves it unchanged.
const Voltarium::ModuleRegistration stateVariableFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StateVariableFilter2ChGUI>("SVF2Ch");
});

} // namespace

} // namespace VoltariumGUI
