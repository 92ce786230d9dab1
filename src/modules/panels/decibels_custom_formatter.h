#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A gain exponent in volts as decibels, with the decibels per volt the panel sets: "6.0dB" for 1 V at the
    initial 6.0206 dB per volt (one octave of gain per volt). */
class DecibelsCustomFormatter : public ValueFormatter
{
public:
    static constexpr double kDecibelsPerOctave = 6.0205999133;

    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }

    void SetDecibelsPerVolt(double factor) noexcept { _factor = factor; }
    double GetDecibelsPerVolt() const noexcept { return _factor; }

private:
    double _factor = kDecibelsPerOctave;
};

} // namespace VoltariumGUI
