#include "modules/panels/classic_vco_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

ClassicVCOGUI::ClassicVCOGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 160, false), _tuning(module)
{
    LoadGUIDefinition("classic-vco", false);
    SetHelpPage("classic-vco");
    SetupOscillatorTuning(*this, _tuning);
    SetupBubble("inFMAmount", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inPulseWidth", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration classicVcoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ClassicVCOGUI>("ClassicVCO");
});

} // namespace

} // namespace VoltariumGUI
