#include "modules/panels/lfo_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

LFOGUI::LFOGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 100, false)
{
    LoadGUIDefinition("lfo", false);
    SetHelpPage("lfo");
    SetupBubble("inFrequency", &sharedFormatter<HertzFormatter<nd4::units::LowHertz>>, &sharedFormatter<BPMFormatter>,
                nullptr);
    SetupBubble("inPulseWidth", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inPhase", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inRandom", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration lfoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LFOGUI>("LFO");
});

} // namespace

} // namespace VoltariumGUI
