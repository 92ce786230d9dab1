// Compare: comparisons and sorting over the patched inputs, the single-input spread and the LED share.

#include <cmath>
#include <limits>
#include <vector>

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

// Feeds Compare constant, varying or partly patched inputs and checks its comparison gates, sorted
// outputs, spread and LEDs. The table test patches CV cables and reads all eight outputs. The
// later tests use audio sources and vary the number of readers, because a single audio reader on
// one output decides whether the whole block is computed or just frame 0.
constexpr float kOpen = std::numeric_limits<float>::quiet_NaN();
const char* const kInputs[4] = {"inSignal1", "inSignal2", "inSignal3", "inSignal4"};
// The position of a name here is its column in CompareCase::out, so reordering one means
// reordering the other.
const char* const kOutputs[8] = {"outCompare1", "outCompare2", "outCompare3", "outMin",
                                 "outLowMid",   "outHighMid",  "outMax",      "outDelta"};

struct CompareCase
{
    const char* name;
    float in[4];  // CV cable volts, or kOpen
    float out[8]; // in the order of kOutputs
};

class CompareConstantInputs : public ::testing::TestWithParam<CompareCase>
{};

// Constant inputs compute one sample, which must reach every frame of every output that is read.
TEST_P(CompareConstantInputs, SortsThePatchedInputsAndComparesAllFour)
{
    const CompareCase& c = GetParam();
    Rig rig;
    Voltarium::Module& compare = rig.Create("Compare");
    for (std::size_t k = 0; k < 4; ++k)
    {
        // NaN is unequal even to itself, so an open input has to be found with isnan; a plain
        // comparison with kOpen would patch it.
        if (!std::isnan(c.in[k]))
        {
            rig.CvInto(compare, kInputs[k], c.in[k]);
        }
    }
    for (const char* output : kOutputs)
    {
        rig.Consume(compare, output);
    }
    rig.Run();

    for (std::size_t o = 0; o < 8; ++o)
    {
        // Checks the first and last frame of the block, and also the last sample of the whole
        // buffer, which a constant result has to fill too.
        for (std::size_t i : {std::size_t{0}, Rig::kBlock - 1, nd4::kAudioBufferSize - 1})
        {
            EXPECT_EQ(Sample(compare, kOutputs[o], i), c.out[o]) << c.name << " " << kOutputs[o] << " frame " << i;
        }
    }
    // A constant comparison holds for all of the block or none of it, so the LED equals the gate's
    // own voltage.
    EXPECT_EQ(Led(compare, "outCompareLed1"), c.out[0]);
    EXPECT_EQ(Led(compare, "outCompareLed2"), c.out[1]);
    EXPECT_EQ(Led(compare, "outCompareLed3"), c.out[2]);
}

// Open inputs count as 0 V in the comparisons but are left out of the sorting. In the "two" row, A
// > B is 0 > -2 and gives 10, while Min and Max come from -2 and 5 alone, so Delta is 7. Equal
// inputs give 0 because the comparison is strict.
INSTANTIATE_TEST_SUITE_P(Cases, CompareConstantInputs,
                         ::testing::Values(
                             //                          A>B B>C C>D  Min Low High Max Delta
                             CompareCase{"four", {3, -1, 7, 2}, {10, 0, 10, -1, 2, 3, 7, 8}},
                             CompareCase{"three, median in the middle", {4, 9, 1, kOpen}, {0, 10, 10, 1, 4, 4, 9, 8}},
                             CompareCase{"two", {kOpen, -2, kOpen, 5}, {10, 0, 0, -2, -2, 5, 5, 7}},
                             CompareCase{"equal", {3, 3, 3, 3}, {0, 0, 0, 3, 3, 3, 3, 0}},
                             CompareCase{"single constant", {kOpen, -4, kOpen, kOpen}, {10, 0, 0, -4, -4, -4, -4, 4}},
                             CompareCase{"nothing", {kOpen, kOpen, kOpen, kOpen}, {0, 0, 0, 0, 0, 0, 0, 0}}));

// A single varying input: Min is its magnitude and Delta a smoothed magnitude.
TEST(Compare, SingleVaryingInput)
{
    Rig rig;
    Voltarium::Module& compare = rig.Create("Compare");
    const auto x = [](std::uint64_t n) { return static_cast<float>(n % 5) - 2.0f; };
    rig.AudioInto(compare, "inSignal2", x);
    // This one reader is enough for the other outputs checked below to carry every frame as well.
    rig.Consume(compare, "outDelta");
    // The second block is the one examined, so that even frame 0 has a preceding sample, carried
    // over from the first block.
    rig.Run(2);

    for (std::size_t i = 0; i < Rig::kBlock; ++i)
    {
        const float now = x(Rig::kBlock + i);
        const float before = x(Rig::kBlock + i - 1);
        EXPECT_EQ(Sample(compare, "outCompare1", i), 0.0f > now ? 10.0f : 0.0f) << i;
        EXPECT_EQ(Sample(compare, "outCompare2", i), now > 0.0f ? 10.0f : 0.0f) << i;
        EXPECT_EQ(Sample(compare, "outCompare3", i), 0.0f) << i;
        EXPECT_EQ(Sample(compare, "outMax", i), now) << i;
        EXPECT_EQ(Sample(compare, "outLowMid", i), now) << i;
        EXPECT_EQ(Sample(compare, "outHighMid", i), now) << i;
        EXPECT_EQ(Sample(compare, "outMin", i), std::fabs(now)) << i;
        // At frame 0, now is x(22) = 0 and before is x(21) = -1, so Delta is |0 - 0.25| = 0.25.
        EXPECT_FLOAT_EQ(Sample(compare, "outDelta", i), std::fabs(0.75f * now + 0.25f * before)) << i;
    }
}

TEST(Compare, LedShowsTheShareOfTheBlock)
{
    Rig rig;
    Voltarium::Module& compare = rig.Create("Compare");
    rig.AudioInto(compare, "inSignal1", [](std::uint64_t n) { return n % Rig::kBlock < 11 ? 1.0f : -1.0f; });
    // Without a reader only frame 0 would be computed, and the LED could not reflect the share.
    rig.Consume(compare, "outMax");
    rig.Run();
    // A is above the open B for 11 of 22 frames, and half of 10 is 5.
    EXPECT_FLOAT_EQ(Led(compare, "outCompareLed1"), 5.0f);
    EXPECT_EQ(Led(compare, "outCompareLed2"), 0.0f);
}

// Nobody reads an output: one sample is computed even though an input varies.
TEST(Compare, UnreadOutputsComputeOneSample)
{
    Rig rig;
    Voltarium::Module& compare = rig.Create("Compare");
    rig.AudioInto(compare, "inSignal1", [](std::uint64_t n) { return static_cast<float>(n + 1); });
    rig.AudioInto(compare, "inSignal2", Constant(0.5f));
    rig.Run();
    EXPECT_EQ(Sample(compare, "outMax", 0), 1.0f);
    // Input 1 is 2 V at this frame, so a computed Max would read 2; the 0 shows that it was left
    // alone.
    EXPECT_EQ(Sample(compare, "outMax", 1), 0.0f);
    EXPECT_EQ(Sample(compare, "outDelta", 0), 0.5f);
}

} // namespace
} // namespace LogicTest
