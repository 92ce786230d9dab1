/*
 * Builds the panels of the mixer family and registers them. Each constructor loads its definition
 * first and then sets up its volume knobs in a loop, adding a master level where the panel has
 * one. Two panels are templates whose instantiations are fixed here.
 */
#include "modules/panels/mixer5_gui.h"

#include "core/module_registration.h"
#include "modules/controls/mixer_controls.h"
#include "modules/controls/polarizing_mixer_controls.h"
#include "modules/controls/stereo_mixer_controls.h"
#include "modules/panels/knob_setup.h"

#include <string>

namespace VoltariumGUI
{

// Polarizing selects the width, definition, help page and volume description; the rest is common
// to both variants.
template <bool Polarizing, bool ChannelOutputs>
Mixer5GUI<Polarizing, ChannelOutputs>::Mixer5GUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, Polarizing ? 120 : 100, false)
{
    LoadGUIDefinition(Polarizing ? "polarizing-mix-5" : "mix-5", false);
    SetHelpPage(Polarizing ? "polarizing-mix-5" : "mix-5");
    for (unsigned i = 0; i < 5; ++i)
    {
        // Decided at compile time, so each instantiation contains just its own mixer's volume
        // setup.
        if constexpr (Polarizing)
            SetupKnob(*this, VoltariumModules::PolarizingMixerControls::kVolume, i);
        else
            SetupKnob(*this, VoltariumModules::MixerControls::kVolume, i);
    }
    // The master level uses the plain mixer's description in the polarizing variant too.
    SetupKnob(*this, VoltariumModules::MixerControls::kLevel);
}

// These match the extern declarations in the header, which keep including files from instantiating
// the class themselves; a new variant needs a line in both places.
template class Mixer5GUI<false, false>;
template class Mixer5GUI<true, true>;

MiniMixerGUI::MiniMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("mix-8", false);
    SetHelpPage("mix-8");
    // Index 0 to 7 picks the channel; no master level is set up on this panel.
    for (unsigned i = 0; i < 8; ++i)
        SetupKnob(*this, VoltariumModules::MixerControls::kVolume, i);
}

DualMixerGUI::DualMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("dual-mix-3", false);
    SetHelpPage("dual-mix");
    // The ports of each mixer carry its number after an underscore: "inVolume2_1" is channel 2 of mixer 1.
    for (int mixer = 1; mixer <= 2; ++mixer)
    {
        for (int channel = 1; channel <= 3; ++channel)
        {
            // The name is spelled out because a single index cannot express the mixer suffix; the
            // loops run from "inVolume1_1" to "inVolume3_2".
            SetupKnob(*this, VoltariumModules::MixerControls::kVolume,
                      "inVolume" + std::to_string(channel) + "_" + std::to_string(mixer));
        }
    }
}

template <bool Polarizing, bool ChannelOutputs>
Mixer5_2ChGUI<Polarizing, ChannelOutputs>::Mixer5_2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 100, false)
{
    LoadGUIDefinition("stereo-mix-5", false);
    SetHelpPage("stereo-mix-5");
    // The volumes have the stereo mixer's own description, while the master level below shares the
    // plain mixer's.
    for (unsigned i = 0; i < 5; ++i)
        SetupKnob(*this, VoltariumModules::StereoMixerControls::kVolume, i);
    SetupKnob(*this, VoltariumModules::MixerControls::kLevel);
}

template class Mixer5_2ChGUI<false, false>;

namespace
{

const Voltarium::ModuleRegistration mixer5GuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<Mixer5GUI<false, false>>("Mixer5");
    factory.RegisterModuleGUI<Mixer5GUI<true, true>>("PolarizingMixer5");
    factory.RegisterModuleGUI<MiniMixerGUI>("MiniMixer");
    factory.RegisterModuleGUI<DualMixerGUI>("DualMixer");
    factory.RegisterModuleGUI<Mixer5_2ChGUI<false, false>>("StereoMix5");
});

} // namespace

} // namespace VoltariumGUI
