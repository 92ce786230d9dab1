#include "modules/panels/lpg_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

LPGGUI::LPGGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("lpg", false);
    SetHelpPage("lpg");
    SetupBubble("inCV1Level", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inCV2Level", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inBias", &sharedFormatter<VoltsFormatter>, nullptr, nullptr);
    SetupBubble("inPingLevel", &sharedFormatter<VoltsFormatter>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration lpgGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LPGGUI>("LPG");
});

} // namespace

} // namespace VoltariumGUI
