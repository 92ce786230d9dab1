#include "modules/panels/state_variable_filter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

StateVariableFilter2ChGUI::StateVariableFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("state-variable-filter-2ch", false);
    SetHelpPage("state-variable-filter");
    SetupBubble("inCutoff", &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, &sharedFormatter<NoteFormatter>,
                nullptr);
    SetupBubble("inQ", &sharedFormatter<ResonanceFormatter>, nullptr, nullptr);
    SetupBubble("inSelfModulation", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr,
                nullptr);
    SetupBubble("inLPHPMix", &sharedFormatter<MixMiddle100Formatter>, nullptr, nullptr);
    SetupBubble("inFMAmount", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>,
                &sharedFormatter<DecibelsLin10VFormatter>, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration stateVariableFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StateVariableFilter2ChGUI>("SVF2Ch");
});

} // namespace

} // namespace VoltariumGUI
