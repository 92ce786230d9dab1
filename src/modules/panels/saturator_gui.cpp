/*
 * Loads the two-channel saturator's definition, sets up its knobs and registers the panel as
 * "Saturator2Ch".
 */
#include "modules/panels/saturator_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/saturator_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

SaturatorGUI::SaturatorGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("saturator-2ch", false);
    SetHelpPage("saturator");
    using Controls = VoltariumModules::SaturatorControls;
    // Both input gains use one control description, so the input name is given to tell the knobs
    // apart; a change to kInputGain affects both. The other controls need no name here.
    SetupKnob(*this, Controls::kInputGain, "inInputGain1");
    SetupKnob(*this, Controls::kInputGain, "inInputGain2");
    SetupKnob(*this, Controls::kOutGain);
    SetupKnob(*this, Controls::kSaturation);
    SetupKnob(*this, Controls::kBias);
    SetupKnob(*this, Controls::kMix);
}

namespace
{

const Voltarium::ModuleRegistration saturatorGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<SaturatorGUI>("Saturator2Ch");
});

} // namespace

} // namespace VoltariumGUI
