#include "modules/panels/crusher_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/number_text.h"
#include "gui/formatters/shared_formatters.h"

#include <cmath>

namespace VoltariumGUI
{

std::string CrusherGUI::BitcrusherValueFormatter::Format(double value, double /*position*/) const
{
    static constexpr double kMostBits = 15.0;
    const double bits = 1.6 * value;
    if (!(bits >= 0.0))
        return "1";
    if (bits > kMostBits || std::floor(bits) + 1.0 > kMostBits)
        return "Off";
    return IntegerText(std::floor(bits) + 1.0);
}

std::string CrusherGUI::RateFormatter::Format(double value, double /*position*/) const
{
    const double hertz = nd4::units::Hertz::kHertzAtZeroVolts * std::exp2(value);
    if (!(hertz < 44000.0))
        return "Full";
    int decimals = 0;
    if (hertz < 100.0)
        decimals = 3;
    else if (hertz < 1000.0)
        decimals = 2;
    else if (hertz < 10000.0)
        decimals = 1;
    return FixedNotation(hertz, decimals) + kThinSpace + "Hz";
}

CrusherGUI::CrusherGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, true)
{
    LoadGUIDefinition("crusher-2ch", false);
    SetHelpPage("crusher");
    SetupBubble("inBitcrush", &_bitsFormatter, nullptr, nullptr);
    // One step a bit, from 1 bit up to "Off".
    SetQuantizationStep("inBitcrush", 2.0 / 3.0);
    SetupBubble("inDownsamplingRate", &_rateFormatter, nullptr, nullptr);
    SetupBubble("inCrushBias", &sharedFormatter<VoltsFormatter>, nullptr, nullptr);
    SetupBubble("inMix", &sharedFormatter<MixMiddle50Formatter>, nullptr, nullptr);
    SetupBubble("inOutputGain", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<5, 1>>>,
                &sharedFormatter<DecibelsLin5VFormatter>, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration crusherGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CrusherGUI>("Crusher2Ch");
});

} // namespace

} // namespace VoltariumGUI
