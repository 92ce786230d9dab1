/*
 * Checks the control-value ports. An input reads through a source pointer, at first its own value,
 * and remembers the last read so that a change can be noticed; a marker tells whether it has been
 * read yet. An LED output shows the larger of its clamped target and its decayed former value.
 */
#include "duredod4/duredod4.h"

#include <gtest/gtest.h>

namespace
{

TEST(InputVar, FreshPortReadsItsDefaultAndSeesNoChange)
{
    nd4::InputVar input(nullptr, nullptr, 2.5f);
    EXPECT_EQ(input.source, &input.value);
    EXPECT_EQ(input.PreviousPlain(), 2.5f);
    input.value = 4.0f; // a knob moved before the first block
    // Before the first read the current value stands in for the previous one, so the moved knob is
    // not seen as a change. PreviousPlain() still gives the default.
    EXPECT_EQ(input.PreviousFirstReadAware(), 4.0f);
    EXPECT_EQ(input.PreviousPlain(), 2.5f);
    EXPECT_EQ(input.Read(), 4.0f);
    EXPECT_EQ(input.firstReadMarker, 0.0f);
    EXPECT_EQ(input.lastValue, 4.0f);
}

TEST(InputVar, ReadsThroughItsSourceAndRemembersThePreviousRead)
{
    nd4::InputVar input(nullptr, nullptr, 0.0f);
    float gathered = 1.0f;
    input.source = &gathered;
    EXPECT_EQ(input.Read(), 1.0f);
    gathered = 3.0f;
    // Peek() does not update the remembered value, so the previous one stays 1.
    EXPECT_EQ(input.Peek(), 3.0f);
    EXPECT_EQ(input.PreviousFirstReadAware(), 1.0f);
    EXPECT_EQ(input.PreviousPlain(), 1.0f);
    EXPECT_EQ(input.Read(), 3.0f);
}

TEST(OutputLed, DecaysByFactorPerBlockAndSnapsToZero)
{
    nd4::OutputLed led(nullptr, nullptr, 0.0f);
    led.Update(10.0f);
    ASSERT_EQ(led.value, 10.0f);

    led.Update(0.0f);
    EXPECT_FLOAT_EQ(led.value, 9.96f);

    int blocks = 1;
    float expected = 10.0f * 0.996f;
    while (led.value != 0.0f)
    {
        const float before = led.value;
        led.Update(0.0f);
        ++blocks;
        // Compared in double, because 1e-4 has no exact float form and the result near the limit
        // could differ.
        if (static_cast<double>(0.996f * before) < 1e-4)
        {
            EXPECT_EQ(led.value, 0.0f) << "block " << blocks;
            break;
        }
        expected = 0.996f * expected;
        ASSERT_FLOAT_EQ(led.value, expected) << "block " << blocks;
        ASSERT_GE(static_cast<double>(led.value), 1e-4);
        ASSERT_LT(blocks, 5000);
    }
    // 10 x 0.996^n falls below 1e-4 after about ln(1e-5) / ln(0.996) blocks.
    EXPECT_NEAR(blocks, 2872, 3);
}

TEST(OutputLed, TargetsAreClampedAndRisesFollowAtOnce)
{
    struct Case
    {
        float start;
        float target;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 12.0f, 10.0f},         // above 10 shows 10
        {5.0f, -3.0f, 5.0f * 0.996f}, // negative target shows the decayed value
        {5.0f, 7.0f, 7.0f},           // a rise shows at once
        {5.0f, 4.0f, 5.0f * 0.996f},  // a smaller target lets it fall
        {1e-4f, 0.0f, 0.0f},          // decayed below 1e-4 snaps to 0
    };
    for (const Case& c : cases)
    {
        nd4::OutputLed led(nullptr, nullptr, c.start);
        led.Update(c.target);
        EXPECT_FLOAT_EQ(led.value, c.expected) << c.start << " -> " << c.target;
    }
}

TEST(OutputLed, ZeroDecayShowsTheTargetExactly)
{
    // The last argument is the decay factor. With 0 nothing of the old 8 remains, so the target
    // shows even on a fall.
    nd4::OutputLed led(nullptr, nullptr, 8.0f, 0.0f);
    led.Update(3.0f);
    EXPECT_EQ(led.value, 3.0f);
    led.Update(0.0f);
    EXPECT_EQ(led.value, 0.0f);
}

} // namespace
