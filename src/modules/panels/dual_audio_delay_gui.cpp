#include "modules/panels/dual_audio_delay_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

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
    return position >= 1.0 ? "Off" : Hertz().Format(value, position);
}

bool DualAudioDelayGUI::HertzOffMax::CanParse() const
{
    return Hertz().CanParse();
}

double DualAudioDelayGUI::HertzOffMax::Parse(const std::string& text) const
{
    return Hertz().Parse(text);
}

float DualAudioDelayGUI::HertzOffMax::GetWidthInCharacters() const
{
    return Hertz().GetWidthInCharacters();
}

std::string DualAudioDelayGUI::HertzOffMin::Format(double value, double position) const
{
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
    // An eighth of an octave a step, a 512th when fine.
    SetValueIncrement("inDelayTime", 0.125, 0.001953125);
    SetupBubble("inDelayTime", &sharedFormatter<SecondsAndMillisFormatter>, nullptr, nullptr);
    SetupBubble("inFeedbackAmount", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>,
                &sharedFormatter<DecibelsLin10VFormatter>, nullptr);
    SetupBubble("inLowPassCutoff", &_lowPassFormatter, nullptr, nullptr);
    SetupBubble("inHighPassCutoff", &_highPassFormatter, nullptr, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration dualAudioDelayGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<DualAudioDelayGUI>("Delay2Ch");
});

} // namespace

} // namespace VoltariumGUI
