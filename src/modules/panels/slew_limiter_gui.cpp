#include "modules/panels/slew_limiter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

SlewLimiterGUI::SlewLimiterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("slew-limiter", false);
    SetHelpPage("slew-limiter");
    SetupBubble("inRate", &sharedFormatter<SecondsAndMillisFormatter>, nullptr, nullptr);
    SetupBubble("inUpDown", &sharedFormatter<BalanceMiddle100InvertedFormatter>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration slewLimiterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<SlewLimiterGUI>("SlewLimiter");
});

} // namespace

} // namespace VoltariumGUI
