/*
 * Builds the stereo delay panel and words its two filter cutoffs. Both cutoff formatters delegate
 * to one shared hertz formatter for parsing, width and ordinary values, and add only the "Off"
 * text at one end of the travel. The constructor loads the layout before it sets up the knobs, and
 * passes each filter knob its own formatter.
 */
#include "modules/panels/dual_audio_delay_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/audio_delay_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

namespace
{

const ValueFormatter& Hertz()
{
    return sharedFormatter<HertzFormatter<nd4::units::Hertz>>;
}

} // namespace

std::string DualAudioDelayGUI::HertzOffMax::Format(double value, double position) const
{
    // The knob's position decides, not the frequency, so the text does not depend on which cutoff
    // the top of the travel stands for.
    return position >= 1.0 ? "Off" : Hertz().Format(value, position);
}

bool DualAudioDelayGUI::HertzOffMax::CanParse() const
{
    return Hertz().CanParse();
}

double DualAudioDelayGUI::HertzOffMax::Parse(const std::string& text) const
{
    // Typed text is read as a frequency by the shared parser, just as for the high-pass knob.
    return Hertz().Parse(text);
}

float DualAudioDelayGUI::HertzOffMax::GetWidthInCharacters() const
{
    return Hertz().GetWidthInCharacters();
}

std::string DualAudioDelayGUI::HertzOffMin::Format(double value, double position) const
{
    // The mirror image of the low-pass test: position 0 reads "Off", and 0.01 already shows the
    // frequency.
    return position > 0.0 ? Hertz().Format(value, position) : "Off";
}

bool DualAudioDelayGUI::HertzOffMin::CanParse() const
{
    return Hertz().CanParse();
}

double DualAudioDelayGUI::HertzOffMin::Parse(const std::string& text) const
{
    return Hertz().Parse(text);
}

float DualAudioDelayGUI::HertzOffMin::GetWidthInCharacters() const
{
    return Hertz().GetWidthInCharacters();
}

DualAudioDelayGUI::DualAudioDelayGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("dual-audio-delay", false);
    SetHelpPage("delay");
    using Controls = VoltariumModules::AudioDelayControls;
    SetupKnob(*this, Controls::kDelay);
    SetupKnob(*this, Controls::kFeedback);
    // The formatters are passed as pointers to members of this panel, one for each line declared
    // as PanelFormatter.
    SetupKnob(*this, Controls::kLowPass, {&_lowPassFormatter});
    SetupKnob(*this, Controls::kHighPass, {&_highPassFormatter});
}

namespace
{

const Voltarium::ModuleRegistration dualAudioDelayGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<DualAudioDelayGUI>("Delay2Ch");
});

} // namespace

} // namespace VoltariumGUI
