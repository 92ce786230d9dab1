#include "modules/panels/crossfader_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

#include <string>

namespace VoltariumGUI
{

template <int Channels>
CrossfaderGUI<Channels>::CrossfaderGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("crossfader-" + std::to_string(Channels) + "ch", false);
    SetHelpPage("crossfader");
    SetupLikeAttenuverter("1x-knob-dark-grey:inAudioModulation");
    SetupBubble("inCrossfade", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
}

template class CrossfaderGUI<2>;

namespace
{

const Voltarium::ModuleRegistration crossfaderGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CrossfaderGUI<2>>("Crossfader2Ch");
});

} // namespace

} // namespace VoltariumGUI
