/*
 * Builds the stereo utility's panel: loads the "stereo-util" definition, sets up the width,
 * bass-mono, balance and output-trim knobs, and registers the class with the module factory.
 */
#include "modules/panels/stereo_util_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/stereo_util_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

StereoUtil::StereoUtil(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("stereo-util", false);
    SetHelpPage("stereo-util");
    using Controls = VoltariumModules::StereoUtilControls;
    SetupKnob(*this, Controls::kWidth);
    SetupKnob(*this, Controls::kBassMono);
    SetupKnob(*this, Controls::kBalance);
    SetupKnob(*this, Controls::kOutTrim);
}

namespace
{

// The key happens to equal the class name, but changing one does not change the other.
const Voltarium::ModuleRegistration stereoUtilGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StereoUtil>("StereoUtil");
});

} // namespace

} // namespace VoltariumGUI
