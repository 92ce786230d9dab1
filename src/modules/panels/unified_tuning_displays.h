#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** The three frequency controls of an oscillator (coarse 1 V per octave, fine in 5 V per semitone, linear
    hertz offset), read together so that each bubble shows the pitch the oscillator really plays. The pointers
    are the module's own input values, read on the message thread; null when the module lacks the input, and then
    a display shows the value it is handed alone. */
struct UnifiedTuning
{
    const float* frequency = nullptr;
    const float* fine = nullptr;
    const float* hertz = nullptr;

    bool IsComplete() const noexcept { return frequency != nullptr && fine != nullptr && hertz != nullptr; }
    /** The effective 1 V per octave pitch; `value` itself when the tuning is incomplete. */
    double EffectivePitch(double value) const;
};

/** The oscillator's frequency in hertz. */
class UnifiedTuningHertzDisplay : public ValueFormatter
{
public:
    UnifiedTuning tuning;

    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override;
};

/** The oscillator's pitch as a note name. */
class UnifiedTuningNoteDisplay : public ValueFormatter
{
public:
    UnifiedTuning tuning;

    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override;
};

/** The oscillator's frequency as a ratio to middle C's 261.63 Hz, "1.00:1"; "N/A" when incomplete. */
class UnifiedTuningRatioDisplay : public ValueFormatter
{
public:
    UnifiedTuning tuning;

    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override;
};

} // namespace VoltariumGUI
