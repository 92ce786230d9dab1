#include "modules/panels/eq_filter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

#include <string>

namespace VoltariumGUI
{

template <int kChannels>
EqFilterGUI<kChannels>::EqFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("eq-filter-" + std::to_string(kChannels) + "ch", false);
    SetHelpPage("eq-filter");
    SetupBubble("inCutoff", &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, &sharedFormatter<NoteFormatter>,
                nullptr);
    SetupBubble("inQ", &sharedFormatter<ResonanceFormatter>, nullptr, nullptr);
    SetupBubble("inGain", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
    SetupBubble("inOutputGain", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration eqFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<EqFilterGUI<2>>("EqFilter2Ch");
});

} // namespace

} // namespace VoltariumGUI
