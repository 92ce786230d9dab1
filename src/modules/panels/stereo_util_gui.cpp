#include "modules/panels/stereo_util_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

StereoUtil::StereoUtil(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("stereo-util", false);
    SetHelpPage("stereo-util");
    SetupBubble("inStereoWidth", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<5, 2>>>, nullptr, nullptr);
    SetupBubble("inBassMono", &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, nullptr, nullptr);
    SetupBubble("inBalance", &sharedFormatter<BalanceMiddle100Formatter>, nullptr, nullptr);
    SetupBubble("inOutputTrim", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration stereoUtilGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StereoUtil>("StereoUtil");
});

} // namespace

} // namespace VoltariumGUI
