/*
 * Loads the "portamento" definition, sets up its rate knob from the shared control description and
 * registers the panel as "Portamento".
 */
#include "modules/panels/portamento_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/portamento_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

PortamentoGUI::PortamentoGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("portamento", false);
    // The help page is named "glide", unlike the definition and the module, so renaming one does
    // not carry over to the others.
    SetHelpPage("glide");
    using Controls = VoltariumModules::PortamentoControls;
    SetupKnob(*this, Controls::kRate);
}

namespace
{

const Voltarium::ModuleRegistration portamentoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<PortamentoGUI>("Portamento");
});

} // namespace

} // namespace VoltariumGUI
