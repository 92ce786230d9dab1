#pragma once

#include "gui/formatters/value_formatter.h"
#include "gui/panel/module_gui.h"

#include <string>

namespace VoltariumGUI
{

/** The noise source's panel. Its filter knobs read both the audio frequency and, one twentieth of it, the
    frequency the CV output's filters use; the density as a percentage, the level in decibels. */
class NoiseSourceGUI : public ModuleGUI
{
public:
    /** A filter frequency with a prefix, shifted by an offset in octaves before formatting. */
    class CustomFreqFormatter : public ValueFormatter
    {
    public:
        CustomFreqFormatter(std::string prefix, double offset) : _prefix(std::move(prefix)), _offset(offset) {}

        std::string Format(double value, double position) const override;
        bool CanParse() const override;
        double Parse(const std::string& text) const override;
        float GetWidthInCharacters() const override;

    private:
        std::string _prefix;
        double _offset;
    };

    NoiseSourceGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

private:
    CustomFreqFormatter _audioFormatter{"Audio: ", 0.0};
    // -log2(20), as the module computes it in single precision.
    CustomFreqFormatter _cvFormatter{"CV: ", static_cast<double>(-4.321928f)};
};

} // namespace VoltariumGUI
