#pragma once

#include "gui/formatters/value_formatter.h"
#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The crusher's small-row panel: the bit depth in whole bits, the hold rate in hertz, the crush window's centre
    in volts, the dry/wet mix and the wet gain. */
class CrusherGUI : public ModuleGUI
{
public:
    /** The bit-depth knob (1.6 bits a volt) as the bits kept: "1" to "15", "Off" above 15. */
    class BitcrusherValueFormatter : public ValueFormatter
    {
    public:
        std::string Format(double value, double position) const override;
        float GetWidthInCharacters() const override { return 2.5f; }
    };

    /** The hold rate (1 V per octave, 0 V is middle C) in hertz, "Full" from 44 kHz up. The blank is a thin
        space. */
    class RateFormatter : public ValueFormatter
    {
    public:
        std::string Format(double value, double position) const override;
        float GetWidthInCharacters() const override { return 9.0f; }
    };

    CrusherGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

private:
    BitcrusherValueFormatter _bitsFormatter;
    RateFormatter _rateFormatter;
};

} // namespace VoltariumGUI
