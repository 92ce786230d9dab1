/*
 * Builds the crusher panel and turns two of its knobs' volts into text. The constructor loads the
 * layout first, then hands the bit and rate knobs pointers to formatters that the panel holds as
 * members, while the other three knobs use what their declarations give.
 */
#include "modules/panels/crusher_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/number_text.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/crusher_controls.h"
#include "modules/panels/knob_setup.h"

#include <cmath>

namespace VoltariumGUI
{

std::string CrusherGUI::BitcrusherValueFormatter::Format(double value, double /*position*/) const
{
    static constexpr double kMostBits = 15.0;
    const double bits = 1.6 * value;
    // Written as a negated comparison so that NaN reads "1" as well as negative values.
    if (!(bits >= 0.0))
        return "1";
    // Each started bit counts as a whole one: 5 V gives 8.0 and reads "9", 8.75 V gives 14.0 and
    // reads "15", and 9.4 V gives 15.04 and reads "Off".
    if (bits > kMostBits || std::floor(bits) + 1.0 > kMostBits)
        return "Off";
    return IntegerText(std::floor(bits) + 1.0);
}

std::string CrusherGUI::RateFormatter::Format(double value, double /*position*/) const
{
    const double hertz = nd4::units::Hertz::kHertzAtZeroVolts * std::exp2(value);
    // The negation sends NaN to "Full" too.
    if (!(hertz < 44000.0))
        return "Full";
    int decimals = 0;
    // Fewer decimals as the number grows keep five digits in view from 10 Hz up, such as 261.63 at
    // 0 V. The unrounded value picks the case, so 99.9999 still gets three decimals.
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
    using Controls = VoltariumModules::CrusherControls;
    SetupKnob(*this, Controls::kBits, {&_bitsFormatter});
    SetupKnob(*this, Controls::kRate, {&_rateFormatter});
    SetupKnob(*this, Controls::kBias);
    SetupKnob(*this, Controls::kMix);
    SetupKnob(*this, Controls::kOut);
}

namespace
{

const Voltarium::ModuleRegistration crusherGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<CrusherGUI>("Crusher2Ch");
});

} // namespace

} // namespace VoltariumGUI
