/*
 * Builds the stereo input's panel from the "stereo-input" definition, sets up its volume knob and
 * registers the panel with the module factory.
 */
#include "modules/panels/stereo_audio_in_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/stereo_audio_in_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

StereoAudioInGUI::StereoAudioInGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("stereo-input", false);
    SetHelpPage("input");
    using Controls = VoltariumModules::StereoAudioInControls;
    SetupKnob(*this, Controls::kVolume);
}

namespace
{

// The factory key is "StereoAudioIn", without the GUI suffix that the class name carries.
const Voltarium::ModuleRegistration stereoAudioInGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StereoAudioInGUI>("StereoAudioIn");
});

} // namespace

} // namespace VoltariumGUI
