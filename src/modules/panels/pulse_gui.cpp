#include "modules/panels/pulse_gui.h"

#include "core/module_registration.h"
#include "core/voltarium_module.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

PulseGUI::PulseGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("pulse", false);
    SetHelpPage("pulse");
    if (module != nullptr)
        _timeDisplay.x100 = module->GetCVInputValuePointer("inX100");
    SetupBubble("inPulseLength", &_timeDisplay, nullptr, nullptr);
    SetupBubble("inCutoff", &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, nullptr, nullptr);
    SetupBubble("inAmplitude", &sharedFormatter<VoltsFormatter>, nullptr, nullptr);
    SetupBubble("inFilterGain", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
    SetDivision("inFilterGain", 60.0, 600.0);
}

namespace
{

const Voltarium::ModuleRegistration pulseGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<PulseGUI>("Pulse");
});

} // namespace

} // namespace VoltariumGUI
