#include "modules/panels/noise_source_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{
namespace
{

using HertzText = HertzFormatter<nd4::units::Hertz>;

} // namespace

std::string NoiseSourceGUI::CustomFreqFormatter::Format(double value, double position) const
{
    return _prefix + sharedFormatter<HertzText>.Format(value + _offset, position);
}

bool NoiseSourceGUI::CustomFreqFormatter::CanParse() const
{
    return sharedFormatter<HertzText>.CanParse();
}

double NoiseSourceGUI::CustomFreqFormatter::Parse(const std::string& text) const
{
    return sharedFormatter<HertzText>.Parse(text) - _offset;
}

float NoiseSourceGUI::CustomFreqFormatter::GetWidthInCharacters() const
{
    return sharedFormatter<HertzText>.GetWidthInCharacters() + static_cast<float>(_prefix.size());
}

NoiseSourceGUI::NoiseSourceGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 100, false)
{
    LoadGUIDefinition("noise", false);
    SetHelpPage("noise");
    SetupBubble("inDensity", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr, nullptr);
    SetupBubble("inLowpassFreq", &_audioFormatter, &_cvFormatter, nullptr);
    SetupBubble("inLowpassQ", &sharedFormatter<ResonanceFormatter>, nullptr, nullptr);
    SetupBubble("inHighpassFreq", &_audioFormatter, &_cvFormatter, nullptr);
    SetupBubble("inHighpassQ", &sharedFormatter<ResonanceFormatter>, nullptr, nullptr);
    SetupBubble("inOutputLevel", &sharedFormatter<DecibelsExpFormatter>, nullptr, nullptr);
    SetDivision("inOutputLevel", 40.0, 400.0);
}

namespace
{

const Voltarium::ModuleRegistration noiseSourceGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<NoiseSourceGUI>("NoiseSource");
});

} // namespace

} // namespace VoltariumGUI
