/*
 * Builds the mono keyboard's small-row panel entirely from the "keyboard-1u" definition, with no
 * knob setup of its own, and registers it under "MasterMidiToCV".
 */
#include "modules/panels/master_midi_to_cv_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

MasterMidiToCVGUI::MasterMidiToCVGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 222, true)
{
    LoadGUIDefinition("keyboard-1u", false);
    SetHelpPage("keyboard");
}

namespace
{

const Voltarium::ModuleRegistration masterMidiToCvGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<MasterMidiToCVGUI>("MasterMidiToCV");
});

} // namespace

} // namespace VoltariumGUI
