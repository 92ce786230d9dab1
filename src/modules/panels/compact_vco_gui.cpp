#include "modules/panels/compact_vco_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

CompactVCOGUI::CompactVCOGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 100, false), _tuning(module)
{
    LoadGUIDefinition("compact-vco", false);
    SetHelpPage("compact-vco");
    SetupOscillatorTuning(*this, _tuning);
    SetupBubble("inWaveshape", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inSubFM", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration compactVcoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CompactVCOGUI>("CompactVCO");
});

} // namespace

} // namespace VoltariumGUI
