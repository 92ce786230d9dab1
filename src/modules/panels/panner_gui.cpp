#include "modules/panels/panner_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

PannerGUI::PannerGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("panner", false);
    SetHelpPage("panner");
    SetupBubble("inPan", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<5, 1>>>, nullptr, nullptr);
    SetupLikeAttenuverter("1x-knob-dark-grey:inAudioModulation");
}

namespace
{

const Voltarium::ModuleRegistration pannerGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<PannerGUI>("Panner");
});

} // namespace

} // namespace VoltariumGUI
