/*
 * Builds the crossfader panel from the layout named after its channel count, so two channels load
 * "crossfader-2ch", then sets up the modulation attenuverter and the crossfade knob by name. A
 * namespace-scope object registers the panel as "Crossfader2Ch" during static initialisation.
 */
#include "modules/panels/crossfader_gui.h"

#include "core/module_registration.h"
#include "modules/controls/crossfader_controls.h"
#include "modules/panels/knob_setup.h"

#include <string>

namespace VoltariumGUI
{

template <int Channels>
CrossfaderGUI<Channels>::CrossfaderGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("crossfader-" + std::to_string(Channels) + "ch", false);
    SetHelpPage("crossfader");
    SetupLikeAttenuverter("1x-knob-dark-grey:inAudioModulation");
    SetupKnob(*this, VoltariumModules::CrossfaderControls::kCrossfade);
}

// The header declares this instantiation extern, so the constructor's code for two channels has to
// be generated here.
template class CrossfaderGUI<2>;

namespace
{

const Voltarium::ModuleRegistration crossfaderGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CrossfaderGUI<2>>("Crossfader2Ch");
});

} // namespace

} // namespace VoltariumGUI
