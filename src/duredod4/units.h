#pragma once

// Tags for the scales on which modules carry their control voltages. Code that turns a voltage into a unit of
// its own (a display, a readout) is parameterised by one of these, so the scale is named once.

namespace nd4::units
{

/** Exponential pitch scale: 1 V per octave, 0 V is middle C. */
struct Hertz
{
    static constexpr float kHertzAtZeroVolts = 261.62558f;
};

/** Exponential rate scale for slow signals: 1 V per octave, 0 V is 1 Hz. */
struct LowHertz
{
    static constexpr float kHertzAtZeroVolts = 1.0f;
};

/** Linear scale: Volts volts stand for Units whole units (for a percentage, Units × 100 percent). */
template <int Volts, int Units>
struct LinearScale
{
    static_assert(Volts != 0, "a linear scale needs a non-zero voltage span");
    static constexpr int kVolts = Volts;
    static constexpr int kUnits = Units;
    /** Units per volt, in single precision as the scale is applied in it. */
    static constexpr float kUnitsPerVolt = static_cast<float>(Units) / static_cast<float>(Volts);
};

} // namespace nd4::units
