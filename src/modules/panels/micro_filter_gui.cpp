/*
 * Builds the panels of the five micro filters from one constructor template. The response number
 * and channel count select the definition by name, while the knobs and help page are the same for
 * all five. The registrations at the end instantiate the template for two channels.
 */
#include "modules/panels/micro_filter_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/micro_filter_controls.h"
#include "modules/panels/knob_setup.h"

#include <string>

namespace VoltariumGUI
{

namespace
{

// Definition base names, in the order of the responses.
constexpr const char* kBaseNames[] = {"micro-low-pass", "micro-high-pass", "micro-band-pass", "micro-notch",
                                      "micro-all-pass"};

} // namespace

// The body is defined only in this source file, so a new channel count or response has to be
// instantiated here too.
template <int kChannels, int kResponse>
MicroFilterGUI<kChannels, kResponse>::MicroFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    // Response 3 with 2 channels gives "micro-notch-2ch"; the index is unchecked, so kResponse
    // must stay within 0 to 4.
    LoadGUIDefinition(std::string(kBaseNames[kResponse]) + "-" + std::to_string(kChannels) + "ch", false);
    SetHelpPage("micro-filters");
    using Controls = VoltariumModules::MicroFilterControls;
    SetupKnob(*this, Controls::kCutoff);
    SetupBubble("knob:inFM", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<5, 1>>>, nullptr, nullptr);
    SetupKnob(*this, Controls::kQ);
    SetupKnob(*this, Controls::kOutTrim);
}

namespace
{

const Voltarium::ModuleRegistration microFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    // The numbers index kBaseNames, not this list: the all-pass is registered second but is
    // response 4.
    factory.RegisterModuleGUI<MicroFilterGUI<2, 0>>("MicroLP2Ch");
    factory.RegisterModuleGUI<MicroFilterGUI<2, 4>>("MicroAP2Ch");
    factory.RegisterModuleGUI<MicroFilterGUI<2, 1>>("MicroHP2Ch");
    factory.RegisterModuleGUI<MicroFilterGUI<2, 2>>("MicroBP2Ch");
    factory.RegisterModuleGUI<MicroFilterGUI<2, 3>>("MicroNotch2Ch");
});

} // namespace

} // namespace VoltariumGUI
