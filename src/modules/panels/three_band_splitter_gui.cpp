#include "modules/panels/three_band_splitter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

#include <string>

namespace VoltariumGUI
{

template <int kChannels>
ThreeBandSplitterGUI<kChannels>::ThreeBandSplitterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("three-band-splitter-" + std::to_string(kChannels) + "ch", false);
    SetHelpPage("three-band-splitter");
    for (const char* crossover : {"inLowMidFreq", "inMidHighFreq"})
    {
        SetupBubble(crossover, &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, &sharedFormatter<NoteFormatter>,
                    nullptr);
        // A semitone, and a cent when fine.
        SetValueIncrement(crossover, 1.0 / 12.0, 1.0 / 1200.0);
    }
}

namespace
{

const Voltarium::ModuleRegistration threeBandSplitterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ThreeBandSplitterGUI<2>>("ThreeBandSplitter2Ch");
});

} // namespace

} // namespace VoltariumGUI
