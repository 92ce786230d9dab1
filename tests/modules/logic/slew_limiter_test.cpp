// Slew limiter: the time a 10 V step takes on both responses (per sample and per block), skew, reset and the
// version-1 upgrade.

#include <cmath>
#include <vector>

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

constexpr std::uint64_t kStepAt = Rig::kBlock; // the step comes in the second block

/** A slew limiter whose "In" steps from `from` to `to` at the start of the second block. */
struct SlewRig
{
    explicit SlewRig(float from = 0.0f, float to = 10.0f) { rig.AudioInto(slew, "inSignal", Step(kStepAt, from, to)); }

    void ReadBothOutputs()
    {
        rig.Consume(slew, "outLin");
        rig.Consume(slew, "outExp");
    }

    /** Runs `blocks` blocks and appends every sample of both outputs. */
    void Record(std::size_t blocks)
    {
        for (std::size_t b = 0; b < blocks; ++b)
        {
            rig.Run();
            for (std::size_t i = 0; i < Rig::kBlock; ++i)
            {
                lin.push_back(Sample(slew, "outLin", i));
                exp.push_back(Sample(slew, "outExp", i));
            }
        }
    }

    Rig rig;
    Voltarium::Module& slew = rig.Create("SlewLimiter");
    std::vector<float> lin;
    std::vector<float> exp;
};

struct StepCase
{
    bool div100;
    float seconds; // 2^-4 s, divided by 100 with the switch on
};

class SlewStep : public ::testing::TestWithParam<StepCase>
{};

TEST_P(SlewStep, TenVoltStepTakesTheSetTime)
{
    const StepCase& c = GetParam();
    SlewRig r;
    r.slew.SetInputValue("inRate", -4.0f);
    r.slew.SetInputValue("inDiv100", c.div100 ? 10.0f : 0.0f);
    r.ReadBothOutputs();
    const float samplesPerTime = c.seconds * Rig::kRate;
    r.Record(static_cast<std::size_t>(samplesPerTime) / Rig::kBlock + 3);

    // Linear: a constant slope per sample, 10 V reached after the set time.
    const float slope = 10.0f / samplesPerTime;
    EXPECT_EQ(r.lin[kStepAt - 1], 0.0f);
    EXPECT_FLOAT_EQ(r.lin[kStepAt], slope);
    EXPECT_NEAR(r.lin[kStepAt + 5] - r.lin[kStepAt + 4], slope, slope * 1e-3f);
    std::size_t steps = 0;
    while (r.lin[kStepAt + steps] < 10.0f)
    {
        ++steps;
    }
    EXPECT_EQ(steps + 1, static_cast<std::size_t>(std::ceil(samplesPerTime)));

    // Exponential: 90 % after half the time, 99 % after the set time.
    const std::size_t half = static_cast<std::size_t>(std::lround(samplesPerTime / 2.0f));
    const std::size_t full = static_cast<std::size_t>(std::lround(samplesPerTime));
    EXPECT_NEAR(r.exp[kStepAt + half - 1], 9.0f, 0.05f);
    EXPECT_NEAR(r.exp[kStepAt + full - 1], 9.9f, 0.01f);
    EXPECT_LT(r.exp.back(), 10.0f);

    EXPECT_EQ(Led(r.slew, "outDiv100Led"), c.div100 ? 10.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Div100, SlewStep, ::testing::Values(StepCase{false, 0.0625f}, StepCase{true, 0.000625f}));

// Nothing reads the outputs and a CV cable holds the input for each block: one step per block covers the block.
TEST(SlewLimiter, UnreadOutputsOfAConstantInputStepOncePerBlock)
{
    Rig rig;
    Voltarium::Module& slew = rig.Create("SlewLimiter");
    slew.SetInputValue("inRate", -4.0f);
    SignalDsp& in = rig.CvInto(slew, "inSignal", 0.0f).GetDSP();
    rig.Run();
    in.cv = 10.0f;
    const float blocksPerTime = 0.0625f * Rig::kRate / Rig::kBlock; // 125.3

    std::size_t blocks = 0;
    while (Sample(slew, "outLin", 0) < 10.0f && blocks < 200)
    {
        rig.Run();
        ++blocks;
        if (blocks == 1)
        {
            EXPECT_FLOAT_EQ(Sample(slew, "outLin", 0), 10.0f / blocksPerTime);
            EXPECT_EQ(Sample(slew, "outLin", 1), 0.0f); // only sample 0 is written
        }
    }
    EXPECT_EQ(blocks, static_cast<std::size_t>(std::ceil(blocksPerTime)));
    EXPECT_NEAR(Sample(slew, "outExp", 0), 9.9f, 0.01f);
}

struct SkewCase
{
    float skew;
    float from;
    float to;
    bool instant;
};

class SlewSkew : public ::testing::TestWithParam<SkewCase>
{};

TEST_P(SlewSkew, SkewAtEitherEndMakesOneDirectionImmediate)
{
    const SkewCase& c = GetParam();
    SlewRig r(c.from, c.to);
    r.slew.SetInputValue("inUpDown", c.skew);
    r.ReadBothOutputs();
    r.Record(2);

    const float fullTimeStep = 10.0f / (0.0625f * Rig::kRate);
    const float lin = r.lin[kStepAt];
    const float exp = r.exp[kStepAt];
    if (c.instant)
    {
        EXPECT_EQ(lin, c.to);
        EXPECT_EQ(exp, c.to);
    }
    else
    {
        EXPECT_NEAR(std::fabs(lin - c.from), fullTimeStep, fullTimeStep * 1e-3f);
        EXPECT_NE(exp, c.to);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, SlewSkew,
                         ::testing::Values(SkewCase{5, 10, 0, true}, SkewCase{5, 0, 10, false},
                                           SkewCase{-5, 0, 10, true}, SkewCase{-5, 10, 0, false}));

TEST(SlewLimiter, ResetEdgeJumpsToTheInputAtItsSample)
{
    SlewRig r(0.0f, 5.0f);
    r.slew.SetInputValue("inRate", 3.0f); // 8 s: the outputs hardly move by themselves
    r.rig.AudioInto(r.slew, "inReset", Step(kStepAt + 10, 0.0f, 2.0f));
    r.ReadBothOutputs();
    r.Record(2);

    EXPECT_LT(r.lin[kStepAt + 9], 0.01f);
    EXPECT_LT(r.exp[kStepAt + 9], 0.01f);
    EXPECT_EQ(r.lin[kStepAt + 10], 5.0f);
    EXPECT_EQ(r.exp[kStepAt + 10], 5.0f);
    EXPECT_EQ(Led(r.slew, "outResetLed"), 10.0f);

    // A reset input that stays high does not retrigger.
    r.Record(1);
    EXPECT_FLOAT_EQ(Led(r.slew, "outResetLed"), 10.0f * 0.996f);
}

TEST(SlewLimiter, ResetEdgeSetsUnreadOutputsToTheBlocksFirstInput)
{
    Rig rig;
    Voltarium::Module& slew = rig.Create("SlewLimiter");
    slew.SetInputValue("inRate", 3.0f);
    rig.AudioInto(slew, "inSignal", [](std::uint64_t n) { return n < kStepAt ? 0.0f : static_cast<float>(n); });
    rig.AudioInto(slew, "inReset", Step(kStepAt + 10, 0.0f, 10.0f));
    rig.Run(2);
    EXPECT_EQ(Sample(slew, "outLin", 0), static_cast<float>(kStepAt));
    EXPECT_EQ(Sample(slew, "outExp", 0), static_cast<float>(kStepAt));
    EXPECT_EQ(Led(slew, "outResetLed"), 10.0f);
}

TEST(SlewLimiter, VersionOneRecordDropsTheFormerCvInputs)
{
    Rig rig;
    Voltarium::Module& slew = rig.Create("SlewLimiter");
    Voltarium::UserValues saved;
    saved.stateVersion = 1;
    saved.cvValues["inSignal"] = {3, 0, 0, 0, 0};
    saved.cvValues["inReset"] = {0, 0, 0, 0, 0};
    saved.cvValues["inRate"] = {-2, 0, 0, 0, 0};

    EXPECT_EQ(slew.LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(slew.GetInputValue("inRate"), -2.0f);
}

} // namespace
} // namespace LogicTest
