/*
 * Builds a band splitter's panel for a channel count given as a template argument, and registers
 * the two-channel one.
 */
#include "modules/panels/three_band_splitter_gui.h"

#include "core/module_registration.h"
#include "modules/controls/three_band_splitter_controls.h"
#include "modules/panels/knob_setup.h"

#include <string>

namespace VoltariumGUI
{

// The channel count picks the definition: 2 loads "three-band-splitter-2ch".
template <int kChannels>
ThreeBandSplitterGUI<kChannels>::ThreeBandSplitterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("three-band-splitter-" + std::to_string(kChannels) + "ch", false);
    SetHelpPage("three-band-splitter");
    SetupKnob(*this, VoltariumModules::ThreeBandSplitterControls::kLowMid);
    SetupKnob(*this, VoltariumModules::ThreeBandSplitterControls::kMidHigh);
}

namespace
{

// This use instantiates the constructor, whose body is visible only in this source file, so
// another channel count has to be instantiated here too.
const Voltarium::ModuleRegistration threeBandSplitterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ThreeBandSplitterGUI<2>>("ThreeBandSplitter2Ch");
});

} // namespace

} // namespace VoltariumGUI
