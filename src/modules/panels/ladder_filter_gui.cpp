/*
 * Builds the two-channel ladder filter's panel. The constructor loads the layout, takes the drive
 * scale from the module's DSP object to set the drive formatter, and then sets up six knobs.
 * Resonance, drive and slope are given formatters that the panel owns.
 */
#include "modules/panels/ladder_filter_gui.h"

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "modules/controls/ladder_filter_controls.h"
#include "modules/panels/knob_setup.h"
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
        // Scales one octave of gain by the module's drive factor: a factor of 0.5 would show about
        // 3.01 dB per volt. Channel 1 stands for both channels, and the factor is read only here,
        // when the panel is built.
        _driveFormatter.SetDecibelsPerVolt(DecibelsCustomFormatter::kDecibelsPerOctave *
                                           static_cast<double>(ladder->GetDSP().channel1.GetDriveScale()));
    }
    else
    {
        // A fixed text that logs are compared on, so it keeps the older class names.
        kx4::os::LogText("LadderFilterGUI: Expected module to be of class LadderFilter\n");
    }

    using Controls = VoltariumModules::LadderFilterControls;
    SetupKnob(*this, Controls::kCutoff);
    SetupKnob(*this, Controls::kResonance, {&_emphasisFormatter});
    // The formatter is passed by address, so the bubble uses the same object whose factor was set
    // above.
    SetupKnob(*this, Controls::kDrive, {&_driveFormatter});
    SetupKnob(*this, Controls::kSlope, {&_slopeFormatter});
    SetupKnob(*this, Controls::kFM);
    SetupKnob(*this, Controls::kOutGain);
}

namespace
{

const Voltarium::ModuleRegistration ladderFilterGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LadderFilter2ChGUI>("LadderFilter2Ch");
});

} // namespace

} // namespace VoltariumGUI
