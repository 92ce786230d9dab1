// Logic: truth tables with each inversion, per-sample gates, unread outputs and the version-1 upgrade.

#include <cmath>
#include <limits>

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

constexpr float kOpen = std::numeric_limits<float>::quiet_NaN(); // input left unpatched

struct TruthRow
{
    float a; // volts on a CV cable into "A", or kOpen
    float b;
    bool notA;
    bool notB;
    bool notOut;
    float expectedAnd;
    float expectedOr;
    float expectedXor;
};

class LogicTruthTable : public ::testing::TestWithParam<TruthRow>
{};

TEST_P(LogicTruthTable, CombinesGatesAfterEachInversion)
{
    const TruthRow& row = GetParam();
    Rig rig;
    Voltarium::Module& logic = rig.Create("MultiLogic");
    if (!std::isnan(row.a))
    {
        rig.CvInto(logic, "inA", row.a);
    }
    if (!std::isnan(row.b))
    {
        rig.CvInto(logic, "inB", row.b);
    }
    logic.SetInputValue("inANot", row.notA ? 10.0f : 0.0f);
    logic.SetInputValue("inBNot", row.notB ? 10.0f : 0.0f);
    logic.SetInputValue("inOutNot", row.notOut ? 10.0f : 0.0f);
    rig.Run();

    EXPECT_EQ(Sample(logic, "outAnd"), row.expectedAnd);
    EXPECT_EQ(Sample(logic, "outOr"), row.expectedOr);
    EXPECT_EQ(Sample(logic, "outXor"), row.expectedXor);
    EXPECT_EQ(Led(logic, "outAndLed"), row.expectedAnd);
    EXPECT_EQ(Led(logic, "outOrLed"), row.expectedOr);
    EXPECT_EQ(Led(logic, "outXorLed"), row.expectedXor);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogicTruthTable,
    ::testing::Values(
        // plain
        TruthRow{0, 0, false, false, false, 0, 0, 0}, TruthRow{0, 10, false, false, false, 0, 10, 10},
        TruthRow{10, 0, false, false, false, 0, 10, 10}, TruthRow{10, 10, false, false, false, 10, 10, 0},
        // Not A
        TruthRow{0, 0, true, false, false, 0, 10, 10}, TruthRow{10, 0, true, false, false, 0, 0, 0},
        TruthRow{0, 10, true, false, false, 10, 10, 0}, TruthRow{10, 10, true, false, false, 0, 10, 10},
        // Not B
        TruthRow{0, 0, false, true, false, 0, 10, 10}, TruthRow{0, 10, false, true, false, 0, 0, 0},
        TruthRow{10, 0, false, true, false, 10, 10, 0},
        // Not Out
        TruthRow{0, 0, false, false, true, 10, 10, 10}, TruthRow{10, 10, false, false, true, 0, 0, 10},
        TruthRow{10, 0, false, false, true, 10, 0, 0},
        // all three: a = 0, b = 1 before the output inversion
        TruthRow{10, 0, true, true, true, 10, 0, 0},
        // 2 V is high, just below is low; a hybrid input fed 3 V holds it for the block
        TruthRow{2, 2, false, false, false, 10, 10, 0}, TruthRow{1.99f, 3, false, false, false, 0, 10, 10},
        // nothing patched reads 0 V
        TruthRow{kOpen, kOpen, false, false, false, 0, 0, 0}, TruthRow{kOpen, kOpen, false, false, true, 10, 10, 10},
        TruthRow{kOpen, kOpen, true, false, false, 0, 10, 10}));

TEST(Logic, InputLedsShowTheInputsAfterInversion)
{
    Rig rig;
    Voltarium::Module& logic = rig.Create("MultiLogic");
    logic.SetInputValue("inANot", 10.0f);
    rig.Run();

    EXPECT_EQ(Led(logic, "outALed"), 10.0f);
    EXPECT_EQ(Led(logic, "outANotLed"), 10.0f);
    EXPECT_EQ(Led(logic, "outBLed"), 0.0f);
    EXPECT_EQ(Led(logic, "outBNotLed"), 0.0f);
    EXPECT_EQ(Led(logic, "outOutNotLed"), 0.0f);

    // The input LEDs fade faster than the others once their level drops.
    logic.SetInputValue("inANot", 0.0f);
    rig.Run();
    EXPECT_FLOAT_EQ(Led(logic, "outALed"), 10.0f * 0.99201596f);
    EXPECT_FLOAT_EQ(Led(logic, "outANotLed"), 10.0f * 0.996f);
}

TEST(Logic, AudioGatesSwitchAtTheSampleAndUnreadOutputsHoldFrameZeroOnly)
{
    Rig rig;
    Voltarium::Module& logic = rig.Create("MultiLogic");
    // A rises through 2 V at sample 11 of every block; B is a CV cable at 3 V (high for the whole block).
    rig.AudioInto(logic, "inA", [](std::uint64_t n) { return n % Rig::kBlock >= 11 ? 2.0f : 1.5f; });
    rig.CvInto(logic, "inB", 3.0f);
    rig.Consume(logic, "outAnd");
    rig.Consume(logic, "outOr");
    rig.Run();

    for (std::size_t i = 0; i < Rig::kBlock; ++i)
    {
        const float a = i >= 11 ? 10.0f : 0.0f;
        EXPECT_EQ(Sample(logic, "outAnd", i), a) << i;
        EXPECT_EQ(Sample(logic, "outOr", i), 10.0f) << i;
    }
    // Nothing reads Xor: frame 0 alone is computed (B alone is high there) and its LED sees nothing else.
    EXPECT_EQ(Sample(logic, "outXor", 0), 10.0f);
    EXPECT_EQ(Sample(logic, "outXor", 11), 0.0f);
    EXPECT_EQ(Led(logic, "outXorLed"), 10.0f);

    // Reading it makes the next block compute every frame.
    rig.Consume(logic, "outXor");
    rig.Run();
    EXPECT_EQ(Sample(logic, "outXor", 10), 10.0f);
    EXPECT_EQ(Sample(logic, "outXor", 11), 0.0f);
    EXPECT_EQ(Sample(logic, "outXor", 21), 0.0f);
}

TEST(Logic, UnreadOutputLedReflectsFrameZeroOnly)
{
    Rig rig;
    Voltarium::Module& logic = rig.Create("MultiLogic");
    rig.AudioInto(logic, "inA", [](std::uint64_t n) { return n % Rig::kBlock >= 11 ? 10.0f : 0.0f; });
    rig.Run();
    EXPECT_EQ(Led(logic, "outOrLed"), 0.0f);

    rig.Consume(logic, "outOr");
    rig.Run();
    EXPECT_EQ(Led(logic, "outOrLed"), 10.0f);
}

TEST(Logic, VersionOneRecordTurnsCvInputsIntoUnityAttenuators)
{
    Rig rig;
    Voltarium::Module& logic = rig.Create("MultiLogic");
    Voltarium::UserValues saved;
    saved.stateVersion = 1;
    saved.cvValues["inA"] = {10, 1, 1, 1, 1};
    saved.cvValues["inB"] = {0, 1, 1, 1, 1};
    saved.cvValues["inOutNot"] = {10, 0, 0, 0, 0};

    EXPECT_EQ(logic.LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(*logic.GetAudioInputAttenuatorPointer("inA"), 5.0f);
    EXPECT_EQ(*logic.GetAudioInputAttenuatorPointer("inB"), 5.0f);
    EXPECT_EQ(logic.GetInputValue("inOutNot"), 10.0f);

    // An attenuator already in the record keeps its value.
    saved.attenuators["inA"] = 2.5f;
    EXPECT_EQ(logic.LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(*logic.GetAudioInputAttenuatorPointer("inA"), 2.5f);
    EXPECT_EQ(*logic.GetAudioInputAttenuatorPointer("inB"), 5.0f);

    // A current record passes unchanged, so CV values for the audio inputs are unknown there.
    saved.stateVersion = 2;
    EXPECT_EQ(logic.LoadUserValues(saved), Voltarium::kLoadUnknownValues);
    EXPECT_EQ(logic.GetUserValues().stateVersion, 2u);
}

} // namespace
} // namespace LogicTest
