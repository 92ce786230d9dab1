/*
 * Loads the panner's definition, then gives its position knob and its modulation knob their
 * behaviour, and registers the panel as "Panner".
 */
#include "modules/panels/panner_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/panner_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

PannerGUI::PannerGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("panner", false);
    SetHelpPage("panner");
    using Controls = VoltariumModules::PannerControls;
    // Setup follows the loading because it works on the controls that the definition brings in.
    SetupKnob(*this, Controls::kPan);
    SetupLikeAttenuverter("1x-knob-dark-grey:inAudioModulation");
}

namespace
{

const Voltarium::ModuleRegistration pannerGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<PannerGUI>("Panner");
});

} // namespace

} // namespace VoltariumGUI
