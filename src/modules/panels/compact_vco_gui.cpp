/*
 * Builds the compact oscillator's panel and registers it for "CompactVCO". After the definition is
 * loaded, the tuning displays go to SetupOscillatorTuning, and the shape and sub-FM knobs are set
 * up from CompactVCOControls.
 */
#include "modules/panels/compact_vco_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/compact_vco_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

CompactVCOGUI::CompactVCOGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 100, false), _tuning(module)
{
    LoadGUIDefinition("compact-vco", false);
    SetHelpPage("compact-vco");
    // The initialiser list has already built _tuning from the module.
    SetupOscillatorTuning(*this, _tuning);
    using Controls = VoltariumModules::CompactVCOControls;
    SetupKnob(*this, Controls::kShape);
    SetupKnob(*this, Controls::kSubFM);
}

namespace
{

const Voltarium::ModuleRegistration compactVcoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CompactVCOGUI>("CompactVCO");
});

} // namespace

} // namespace VoltariumGUI
