#include "modules/panels/stereo_audio_out_gui.h"

#include "gui/formatters/shared_formatters.h"
#include "gui/knob/knob.h"
#include "gui/knob/knob_linker.h"
#include "gui/sketch/sketch_control.h"
#include "modules/controls/stereo_audio_out_controls.h"
#include "modules/panels/knob_setup.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{

StereoAudioOutGUI::StereoAudioOutGUI(ModuleServiceProvider* provider, Voltarium::Module* module,
                                     const std::string& definition)
    // 70 is the width until the panel image loads (and without one); the image then sizes the panel, since four
    // channel strips, the master, the effect amounts, the limiter and their jacks need far more than 70 points.
    : ModuleGUI(provider, module, 70, true)
{
    LoadGUIDefinition(definition, false);
    SetHelpPage("output");
    SetupKnob(*this, VoltariumModules::StereoAudioOutControls::kVolume);
}

StereoAudioOutGUI::~StereoAudioOutGUI()
{
    Unlink(_effectLink1);
    Unlink(_effectLink2);
}

void StereoAudioOutGUI::Unlink(std::unique_ptr<KnobLinker>& link)
{
    if (link == nullptr)
        return;
    if (orx::UpdateGroup* group = link->GetGroup())
        group->RemoveMember(this);
    link.reset();
}

void StereoAudioOutGUI::LinkToKnob(int index, ModuleGUI* other, const std::string& control)
{
    Knob* otherKnob = other != nullptr ? dynamic_cast<Knob*>(other->Get(control)) : nullptr;
    if (index != 0 && index != 1)
    {
        kx4::os::LogText("StereoAudioOutGUI::LinkToKnob: something wrong with arguments\n");
        return;
    }
    auto* ownKnob = dynamic_cast<Knob*>(Get(index == 0 ? "inEffectAmount1" : "inEffectAmount2"));
    if (otherKnob == nullptr || ownKnob == nullptr)
    {
        kx4::os::LogText("StereoAudioOutGUI::LinkToKnob: something wrong with arguments\n");
        return;
    }
    std::unique_ptr<KnobLinker>& link = index == 0 ? _effectLink1 : _effectLink2;
    Unlink(link);
    link = std::make_unique<KnobLinker>(otherKnob, ownKnob);
    if (orx::UpdateGroup* group = link->GetGroup())
        group->AddMember(this);
}

} // namespace VoltariumGUI
