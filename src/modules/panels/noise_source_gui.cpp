/*
 * Builds the noise source's panel and the formatter that lets one filter knob show two
 * frequencies. The formatter adds a prefix and an octave offset around a shared hertz formatter,
 * and the panel gives both filter knobs the same audio and CV pair.
 */
#include "modules/panels/noise_source_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/noise_source_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{
namespace
{

using HertzText = HertzFormatter<nd4::units::Hertz>;

} // namespace

// Adding octaves multiplies the frequency: with the CV offset, a knob at 2000 Hz reads 100 Hz.
std::string NoiseSourceGUI::CustomFreqFormatter::Format(double value, double position) const
{
    return _prefix + sharedFormatter<HertzText>.Format(value + _offset, position);
}

bool NoiseSourceGUI::CustomFreqFormatter::CanParse() const
{
    return sharedFormatter<HertzText>.CanParse();
}

// Undoes the offset of Format, so 100 Hz entered as the CV frequency gives the same knob value as
// 2000 Hz entered as audio.
double NoiseSourceGUI::CustomFreqFormatter::Parse(const std::string& text) const
{
    return sharedFormatter<HertzText>.Parse(text) - _offset;
}

float NoiseSourceGUI::CustomFreqFormatter::GetWidthInCharacters() const
{
    // The prefix takes room as well: 7 characters for "Audio: ", 4 for "CV: ".
    return sharedFormatter<HertzText>.GetWidthInCharacters() + static_cast<float>(_prefix.size());
}

NoiseSourceGUI::NoiseSourceGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 100, false)
{
    LoadGUIDefinition("noise", false);
    SetHelpPage("noise");
    using Controls = VoltariumModules::NoiseSourceControls;
    SetupKnob(*this, Controls::kDensity);
    SetupKnob(*this, Controls::kLowpassFreq, {&_audioFormatter, &_cvFormatter});
    SetupKnob(*this, Controls::kLowpassQ);
    SetupKnob(*this, Controls::kHighpassFreq, {&_audioFormatter, &_cvFormatter});
    SetupKnob(*this, Controls::kHighpassQ);
    SetupKnob(*this, Controls::kLevel);
}

namespace
{

const Voltarium::ModuleRegistration noiseSourceGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<NoiseSourceGUI>("NoiseSource");
});

} // namespace

} // namespace VoltariumGUI
