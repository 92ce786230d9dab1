#include "modules/panels/adsr_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

ADSRGUI::ADSRGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 120, false)
{
    LoadGUIDefinition("adsr", false);
    SetHelpPage("adsr");
    SetupBubble("inAttack", &sharedFormatter<SecondsFormatter>, nullptr, nullptr);
    SetupBubble("inDecay", &sharedFormatter<SecondsFormatter>, nullptr, nullptr);
    SetupBubble("inSustain", &sharedFormatter<VoltsFormatter>, nullptr, nullptr);
    SetupBubble("inRelease", &sharedFormatter<SecondsFormatter>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration adsrGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ADSRGUI>("ADSR");
});

} // namespace

} // namespace VoltariumGUI
