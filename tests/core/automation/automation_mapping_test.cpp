// Conversions between the host's 0..1 and control units.
#include "core/automation_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Voltarium::AutomationHandler;
using Voltarium::VarInputDesc;

// Descriptions as the module declarations leave them.
struct Ranges
{
    Ranges()
    {
        Ranged(linear, Voltarium::kControlKnob, -5.0f, 5.0f);
        Ranged(squareLaw, Voltarium::kControlSquareLawKnob, 0.0f, 10.0f);
        Ranged(gain, Voltarium::kControlSquareLawKnob, 0.0f, 20.0f);
        Ranged(pan, Voltarium::kControlPanKnob, -5.0f, 5.0f);
        selector.controlKind = Voltarium::kControlSelector;
        selector.valueList = {0.0f, 1.0f, 2.0f};
        toggle.controlKind = Voltarium::kControlSelector;
        toggle.valueList = {0.0f, 10.0f};
        Ranged(oneEntry, Voltarium::kControlKnob, 0.0f, 4.0f);
        // 3.0 is chosen to differ from what the range gives: host 0.25 over 0..4 is 1.0, so the
        // result shows which of the two was used.
        oneEntry.valueList = {3.0f};
        // Only the kind is set, to show that a square law without a range falls back to the plain
        // factor of 10.
        squareNoRange.controlKind = Voltarium::kControlSquareLawKnob;
    }

    static void Ranged(VarInputDesc& d, std::uint32_t kind, float lo, float hi)
    {
        d.controlKind = kind;
        d.minimum = lo;
        d.maximum = hi;
    }

    VarInputDesc linear, squareLaw, gain, pan, selector, toggle, oneEntry, plain, squareNoRange;
};

// One row of a table: `host` and `value` are the two sides of a conversion, and each test decides
// which is the input and which is expected. A null `range` stands for a control without a
// description.
struct Pair
{
    const char* what;
    const VarInputDesc* range;
    float host;
    float value;
};

} // namespace

// Exact comparison works because the inputs and results are short binary fractions: 20 x 0.25^2 =
// 1.25, and sqrt(1.25 / 20) = 0.25.
TEST(AutomationMapping, BothDirectionsExactAtEndsAndMidpoints)
{
    const Ranges r;
    const Pair cases[] = {
        {"linear low end", &r.linear, 0.0f, -5.0f},
        {"linear middle", &r.linear, 0.5f, 0.0f},
        {"linear high end", &r.linear, 1.0f, 5.0f},
        {"square-law low end", &r.squareLaw, 0.0f, 0.0f},
        {"square-law half", &r.squareLaw, 0.5f, 2.5f},
        {"square-law high end", &r.squareLaw, 1.0f, 10.0f},
        {"square-law gain 20 x 0.25^2", &r.gain, 0.25f, 1.25f},
        {"pan knob is linear", &r.pan, 0.75f, 2.5f},
        {"no declared range: x 10", &r.plain, 0.25f, 2.5f},
        {"no description: x 10", nullptr, 0.5f, 5.0f},
        {"no description at 1", nullptr, 1.0f, 10.0f},
        {"one-entry list uses the range", &r.oneEntry, 0.25f, 1.0f},
        {"square-law kind without range: x 10 both ways", &r.squareNoRange, 0.25f, 2.5f},
        {"selector first", &r.selector, 0.0f, 0.0f},
        {"selector middle", &r.selector, 0.5f, 1.0f},
        {"selector last", &r.selector, 1.0f, 2.0f},
        {"switch off", &r.toggle, 0.0f, 0.0f},
        {"switch on", &r.toggle, 1.0f, 10.0f},
    };
    for (const Pair& c : cases)
    {
        EXPECT_EQ(AutomationHandler::NormalizedToValue(c.host, c.range), c.value) << c.what;
        // The way back returns the same host value only because the list rows sit on the exact
        // position of an entry; inputs between positions are tested one way at a time below.
        EXPECT_EQ(AutomationHandler::ValueToNormalized(c.value, c.range), c.host) << c.what;
    }
}

TEST(AutomationMapping, ValueListsPickAnEntryAndReadBackItsPosition)
{
    const Ranges r;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Host to entry: floor(x * n), at most the last entry; below 0 or not a number the first.
    const Pair toValue[] = {
        {"just below a third", &r.selector, 0.33f, 0.0f},
        {"a third", &r.selector, 1.0f / 3.0f + 1e-6f, 1.0f},
        {"two thirds", &r.selector, 0.67f, 2.0f},
        {"above 1", &r.selector, 1.5f, 2.0f},
        {"negative", &r.selector, -0.5f, 0.0f},
        {"not a number", &r.selector, nan, 0.0f},
        {"switch just below half", &r.toggle, 0.49f, 0.0f},
        {"switch at half", &r.toggle, 0.5f, 10.0f},
    };
    // With three entries, 0.33 x 3 = 0.99 gives entry 0 and 0.67 x 3 = 2.01 gives entry 2, while
    // 1.5 x 3 = 4.5 is held at the last. The small amount added to a third keeps rounding from
    // dropping the product below 1.
    for (const Pair& c : toValue)
    {
        EXPECT_EQ(AutomationHandler::NormalizedToValue(c.host, c.range), c.value) << c.what;
    }
    // Value to host for values that are no entry: the share of entries below it, 1 when all are below.
    const Pair toHost[] = {
        {"between first and second reads as the second", &r.selector, 0.5f, 0.5f},
        {"between second and last reads as the last", &r.selector, 1.0f, 1.5f},
        {"below all", &r.selector, 0.0f, -1.0f},
        {"above all", &r.selector, 1.0f, 7.0f},
        {"switch halfway", &r.toggle, 1.0f, 5.0f},
        {"not a number", &r.selector, 0.0f, nan},
    };
    // The share is the number of smaller entries over the last position. In {0, 1, 2}, 0.5 has one
    // entry below it and reads 1 / 2, 1.5 has two and reads 2 / 2, and 7 has three and is held at
    // 1. In {0, 10}, 5 has one below and reads 1 / 1. No entry compares below a NaN, so it reads
    // 0.
    for (const Pair& c : toHost)
    {
        EXPECT_EQ(AutomationHandler::ValueToNormalized(c.value, c.range), c.host) << c.what;
    }
}

// Checked from value to host only, since clamping loses the original value. The tiny square-law
// row expects exactly 0, although a plain sqrt(1e-40 / 10) would be about 3e-21. The rows without
// a range clamp against 0..10, the span that the factor of 10 gives.
TEST(AutomationMapping, ValuesOutsideTheRangeReadBackClamped)
{
    const Ranges r;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Pair cases[] = {
        {"linear above", &r.linear, 1.0f, 12.0f},        {"linear below", &r.linear, 0.0f, -6.0f},
        {"square-law above", &r.squareLaw, 1.0f, 11.0f}, {"square-law below", &r.squareLaw, 0.0f, -1.0f},
        {"square-law tiny", &r.squareLaw, 0.0f, 1e-40f}, {"no range above", nullptr, 1.0f, 25.0f},
        {"no range below", &r.plain, 0.0f, -25.0f},      {"not a number", &r.linear, 0.0f, nan},
    };
    for (const Pair& c : cases)
    {
        EXPECT_EQ(AutomationHandler::ValueToNormalized(c.value, c.range), c.host) << c.what;
    }
}
