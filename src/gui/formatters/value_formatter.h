#pragma once

#include <string>

// Turns the value of a panel control (and the control's normalised position) into the short text a musician
// reads: bubble lines, text displays, panel readouts.

namespace VoltariumGUI
{

/** The value-to-text interface. Formatters hold no state, so one instance can serve any number of controls. */
class ValueFormatter
{
public:
    constexpr ValueFormatter() = default;

    /** The text for a control value; position is the control's normalised position 0..1, 0.0 where there is
        none. */
    virtual std::string Format(double value, double position) const = 0;
    /** Whether Parse reads texts back. */
    virtual bool CanParse() const { return false; }
    /** Text to value; 0.0 when not supported. */
    virtual double Parse(const std::string& text) const;
    /** Width of the widest text, counted in digit widths; the value bubble sizes itself from it. */
    virtual float GetWidthInCharacters() const = 0;

    constexpr virtual ~ValueFormatter() = default;

protected:
    ValueFormatter(const ValueFormatter&) = default;
    ValueFormatter& operator=(const ValueFormatter&) = default;
};

} // namespace VoltariumGUI
