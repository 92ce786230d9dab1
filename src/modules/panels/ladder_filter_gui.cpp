#include "modules/panels/ladder_filter_gui.h"

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/knob/knob_taper.h"
#include "platform/os/os_log.h"

namespace VoltariumGUI
{

LadderFilter2ChGUI::LadderFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("ladder-filter-2ch", false);
    SetHelpPage("ladder-filter");

    // The drive bubble reads the decibels the module really applies per volt.
    if (auto* ladder = dynamic_cast<Voltarium::ModuleWrapper<nd4::MultiChannelLadderFilter<2>>*>(module))
    {
        _driveFormatter.SetDecibelsPerVolt(DecibelsCustomFormatter::kDecibelsPerOctave *
                                           static_cast<double>(ladder->GetDSP().channel1.GetDriveScale()));
    }
    else
    {
        kx4::os::LogText("LadderFilterGUI: Expected module to be of class LadderFilter\n");
    }

    SetAudioTaper("inEmphasis", KnobTaper::Antilog1);
    SetupBubble("inCutoff", &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, &sharedFormatter<NoteFormatter>,
                nullptr);
    // A semitone, a cent when fine.
    SetValueIncrement("inCutoff", 1.0 / 12.0, 1.0 / 1200.0);
    SetupBubble("inEmphasis", &_emphasisFormatter, &sharedFormatter<KnobPercentFormatter2>, nullptr);
    SetupBubble("inDrive", &_driveFormatter, nullptr, nullptr);
    SetupBubble("inSlope", &_slopeFormatter, nullptr, nullptr);
    SetupBubble("inFMAmount", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>,
                &sharedFormatter<DecibelsLin10VFormatter>, nullptr);
    SetupBubble("inOutputGain", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
    // Half a dB per octave a step, and no finer.
    SetValueIncrement("inSlope", 5.0 / 18.0, 0.0);
}

namespace
{

const Voltarium::ModuleRegistration ladderFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LadderFilter2ChGUI>("LadderFilter2Ch");
});

} // namespace

} // namespace VoltariumGUI
