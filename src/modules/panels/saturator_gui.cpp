#include "modules/panels/saturator_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

SaturatorGUI::SaturatorGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("saturator-2ch", false);
    SetHelpPage("saturator");
    for (const char* gain : {"inInputGain1", "inInputGain2", "inOutputGain"})
    {
        SetupBubble(gain, &sharedFormatter<PercentFormatter<nd4::units::LinearScale<5, 1>>>,
                    &sharedFormatter<DecibelsLin5VFormatter>, nullptr);
    }
    SetupBubble("inSaturationGain", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
    // One step a decibel, a tenth when fine.
    SetDivision("inSaturationGain", 60.0, 600.0);
    SetupBubble("inBias", &sharedFormatter<VoltsFormatter>, nullptr, nullptr);
    SetupBubble("inMix", &sharedFormatter<MixMiddle50Formatter>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration saturatorGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<SaturatorGUI>("Saturator2Ch");
});

} // namespace

} // namespace VoltariumGUI
