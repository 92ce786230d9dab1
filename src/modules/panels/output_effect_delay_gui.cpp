#include "modules/panels/output_effect_delay_gui.h"

#include "core/module.h"
#include "core/module_registration.h"
#include "core/update_group.h"
#include "duredod4/modules/standard_delay.h"
#include "gui/knob/knob.h"
#include "gui/sketch/sketch_control.h"
#include "platform/os/os_log.h"

namespace VoltariumGUI
{

OutputEffectDelayGUI::OutputEffectDelayGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("output-effect-delay", false);
    SetHelpPage("effects");

    auto* knob = dynamic_cast<Knob*>(Get("inDelay"));
    if (knob == nullptr)
    {
        kx4::os::LogText("OutputEffectDelayGUI: couldn't find inDelay knob\n");
        return;
    }
    // The group lives exactly as long as the knob.
    auto* group = new orx::UpdateGroup(true);
    group->SetDeleteWhenEmpty(true);
    group->AddMember(knob);

    auto* delay = dynamic_cast<Voltarium::ModuleWrapper<nd4::StandardDelay>*>(module);
    if (delay == nullptr)
    {
        kx4::os::LogText("OutputEffectDelayGUI: failed to get module\n");
        return;
    }
    // The knob moves on the message thread while the lines are in use on the audio thread: the clear is asked
    // for, and the next block carries it out.
    nd4::StandardDelay* dsp = &delay->GetDSP();
    const auto clear = [dsp](orx::UpdateGroupMember*) { dsp->RequestClearLines(); };
    group->SetCallbacks(clear, clear, clear);
}

namespace
{

const Voltarium::ModuleRegistration outputEffectDelayGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<OutputEffectDelayGUI>("OutputEffectDelay");
});

} // namespace

} // namespace VoltariumGUI
