// The values the gate + CV sequencer panel shows and steps by.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "modules/gate_cv_sequencer_ranges.h"

namespace Ranges = VoltariumModules::GateCVSequencerRanges;

TEST(GateCVSequencerRanges, StepKnobsAndLabelShowVoltsOrSemitones)
{
    // The knob runs over 10: -5 + 10 x 0.73 = 2.3 V.
    const Ranges::Shown volts = Ranges::StepKnob(7.3f, -5.0f, 10.0f, 0.0f);
    EXPECT_NEAR(volts.volts, 2.3f, 1e-6f);
    EXPECT_FALSE(volts.asNote);
    // With quantising on, 2.3 V is 27.6 semitones, which rounds to 28.
    const Ranges::Shown note = Ranges::StepKnob(7.3f, -5.0f, 10.0f, 10.0f);
    EXPECT_FLOAT_EQ(note.volts, 28.0f / 12.0f);
    EXPECT_TRUE(note.asNote);

    // The low end is -12.24 semitones, rounded to -12; the high end, 1.48 V, is 17.76, rounded to
    // 18, or 1.5 V.
    const Ranges::Range label = Ranges::RangeLabel(-1.02f, 2.5f, 10.0f);
    EXPECT_FLOAT_EQ(label.low.volts, -1.0f);
    EXPECT_FLOAT_EQ(label.high.volts, 1.5f);
    EXPECT_TRUE(label.high.asNote);
}

TEST(GateCVSequencerRanges, OneStepOfAStepKnobMovesTheOutputByATenthOfAVoltOrASemitone)
{
    for (const float quantize : {0.0f, 10.0f})
    {
        const Ranges::Increments inc = Ranges::KnobIncrements(4.0f, quantize);
        const float outputStep = quantize > 0.0f ? 1.0f / 12.0f : 0.1f;
        EXPECT_FLOAT_EQ(inc.range, outputStep);
        // Turns a knob step back into volts: at width 4 a step of 0.25 gives 0.1 V.
        EXPECT_FLOAT_EQ(inc.step * 0.1f * 4.0f, outputStep);
        EXPECT_FLOAT_EQ(inc.stepFine * 0.1f * 4.0f, 0.001f);
    }
    // No step can move the output when the width is zero, so callers must expect a non-finite
    // value.
    EXPECT_FALSE(std::isfinite(Ranges::KnobIncrements(0.0f, 0.0f).step));
}

TEST(GateCVSequencerRanges, AResetStepKnobTakesItsNeighbourValue)
{
    const std::array<float, 8> knobs = {1, 2, 3, 4, 5, 6, 7, 8};
    // Each knob takes the value before it, and the first wraps round to the last.
    EXPECT_EQ(Ranges::NeighbourResetValues(knobs), (std::array<float, 8>{8, 1, 2, 3, 4, 5, 6, 7}));
}
