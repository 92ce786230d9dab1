#pragma once

#include "gui/formatters/value_formatter.h"
#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The stereo delay's panel: the time in seconds or milliseconds in eighth-octave steps, the feedback in percent
    and decibels, and the two filter cutoffs, which read "Off" at the end of their travel where the module
    bypasses them. */
class DualAudioDelayGUI : public ModuleGUI
{
public:
    /** The low-pass cutoff: "Off" at the top of the knob's travel, else the frequency. */
    class HertzOffMax : public ValueFormatter
    {
    public:
        std::string Format(double value, double position) const override;
        bool CanParse() const override;
        double Parse(const std::string& text) const override;
        float GetWidthInCharacters() const override;
    };

    /** The high-pass cutoff: "Off" at the bottom of the knob's travel, else the frequency. */
    class HertzOffMin : public ValueFormatter
    {
    public:
        std::string Format(double value, double position) const override;
        bool CanParse() const override;
        double Parse(const std::string& text) const override;
        float GetWidthInCharacters() const override;
    };

    DualAudioDelayGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

private:
    HertzOffMax _lowPassFormatter;
    HertzOffMin _highPassFormatter;
};

} // namespace VoltariumGUI
