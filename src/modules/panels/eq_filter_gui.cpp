/*
 * Builds the equalizer filter's panel from the layout named after its channel count, then sets up
 * four knobs from their shared declarations.
 */
#include "modules/panels/eq_filter_gui.h"

#include "core/module_registration.h"
#include "modules/controls/eq_filter_controls.h"
#include "modules/panels/knob_setup.h"

#include <string>

namespace VoltariumGUI
{

template <int kChannels>
EqFilterGUI<kChannels>::EqFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("eq-filter-" + std::to_string(kChannels) + "ch", false);
    SetHelpPage("eq-filter");
    using Controls = VoltariumModules::EqFilterControls;
    SetupKnob(*this, Controls::kCutoff);
    SetupKnob(*this, Controls::kQ);
    SetupKnob(*this, Controls::kGain);
    SetupKnob(*this, Controls::kOutTrim);
}

namespace
{

// Naming EqFilterGUI<2> here is what instantiates the constructor. Its body is visible only in
// this file, so another channel count has to be instantiated here too.
const Voltarium::ModuleRegistration eqFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<EqFilterGUI<2>>("EqFilter2Ch");
});

} // namespace

} // namespace VoltariumGUI
