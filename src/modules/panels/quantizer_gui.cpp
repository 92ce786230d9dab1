/*
 * Loads the quantizer's definition, sets up its fine tuning knob and registers the panel as
 * "Quantizer".
 */
#include "modules/panels/quantizer_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/quantizer_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

QuantizerGUI::QuantizerGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("quantizer", false);
    SetHelpPage("quantizer");
    using Controls = VoltariumModules::QuantizerControls;
    // The control description is shared through the controls header, so the knob's settings are
    // changed there and not in this constructor.
    SetupKnob(*this, Controls::kFine);
}

namespace
{

const Voltarium::ModuleRegistration quantizerGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<QuantizerGUI>("Quantizer");
});

} // namespace

} // namespace VoltariumGUI
