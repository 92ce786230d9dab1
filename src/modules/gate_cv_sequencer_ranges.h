#pragma once

#include <array>
#include <cmath>
#include <cstddef>

// What the "GateCVSequencer8" panel shows and how its knobs step, apart from any drawing: the voltage a step knob
// stands for, the range label, the knob increments and the reset values that make a reset step knob copy its
// neighbour. The panel reads the module's "inCVRangeStart", "inCVRangeWidth" and "inQuantize" values and passes
// them in.

namespace VoltariumModules::GateCVSequencerRanges
{

inline constexpr std::size_t kSteps = 8;

/** The panel shows notes while the quantize switch is on, as the sequencer quantises: at 2 V or more. */
inline bool ShowsNotes(float quantizeValue) noexcept
{
    return quantizeValue >= 2.0f;
}

/** A voltage rounded to the nearest semitone at 1 V per octave. */
inline float NearestSemitone(float volts) noexcept
{
    return std::floor(volts * 12.0f + 0.5f) / 12.0f;
}

struct Shown
{
    float volts;
    bool asNote; ///< write the note name of `volts` instead of the number
};

/** What a step knob at `knob` (0..10) stands for: start + knob x 0.1 x width, a semitone when quantising. The
    pitch input is not included. */
inline Shown StepKnob(float knob, float start, float width, float quantizeValue) noexcept
{
    const float volts = knob * 0.1f * width + start;
    return ShowsNotes(quantizeValue) ? Shown{NearestSemitone(volts), true} : Shown{volts, false};
}

/** The ends of the range label, start and start + width. */
struct Range
{
    Shown low;
    Shown high;
};

inline Range RangeLabel(float start, float width, float quantizeValue) noexcept
{
    return {StepKnob(0.0f, start, width, quantizeValue), StepKnob(10.0f, start, width, quantizeValue)};
}

/** Knob increments, in each knob's own units, such that one step moves the output by 0.1 V or, when quantising,
    one semitone. With no width the step knobs' increments are not finite: the knob's own fallback applies. */
struct Increments
{
    float range; ///< "CV Start" and "CV Width"
    float rangeFine;
    float step; ///< each step knob
    float stepFine;
};

inline Increments KnobIncrements(float width, float quantizeValue) noexcept
{
    const float range = ShowsNotes(quantizeValue) ? 1.0f / 12.0f : 0.1f;
    const float fine = 0.001f;
    return {range, fine, range * 10.0f / width, fine * 10.0f / width};
}

/** Reset value of each step knob: the current value of the step before it (step 1 takes step 8's). */
inline std::array<float, kSteps> NeighbourResetValues(const std::array<float, kSteps>& knobs) noexcept
{
    std::array<float, kSteps> reset{};
    for (std::size_t n = 0; n < kSteps; ++n)
    {
        reset[n] = knobs[(n + kSteps - 1) % kSteps];
    }
    return reset;
}

} // namespace VoltariumModules::GateCVSequencerRanges
