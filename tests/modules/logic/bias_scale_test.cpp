// Bias and Scale: fixed offsets and factors, the +-100 V limit, CV feeds and unread outputs.

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

// Puts the Bias and Scale modules on a rig and compares their output buffers with expected volts.
// A table drives the fixed maps: each row picks the module, patches its input or leaves it open,
// attaches an audio probe to the outputs it lists, and only then runs one block. The last test
// works without the table and changes who reads an output between two blocks.
struct Expected
{
    const char* output;
    float volts;
};

struct MapCase
{
    const char* type;
    float input; // volts on a CV cable; kUnpatched leaves "In" open
    std::vector<Expected> outputs;
};

// Marks an open input and is matched by exact comparison, so no row can use -1000 V as a real
// voltage.
constexpr float kUnpatched = -1000.0f;

class FixedMaps : public ::testing::TestWithParam<MapCase>
{};

// Every output is read by an audio input, so every frame must carry the value.
TEST_P(FixedMaps, EveryFrameOfEveryOutput)
{
    const MapCase& c = GetParam();
    Rig rig;
    Voltarium::Module& module = rig.Create(c.type);
    if (c.input != kUnpatched)
    {
        rig.CvInto(module, "inSignal", c.input);
    }
    for (const Expected& e : c.outputs)
    {
        rig.Consume(module, e.output);
    }
    rig.Run();

    for (const Expected& e : c.outputs)
    {
        for (std::size_t i = 0; i < Rig::kBlock; ++i)
        {
            ASSERT_FLOAT_EQ(Sample(module, e.output, i), e.volts) << c.type << " " << e.output << " frame " << i;
        }
    }
}

// Bias at 99 V gives 99 + 5 = 104, held at 100, while 99 - 5 = 94 passes unchanged. Scale at 20 V
// gives 20 * 10 = 200, held at 100, and 20 / 10 = 2. An open input counts as 0 V, which leaves
// Bias with its bare offsets.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedMaps,
    ::testing::Values(
        MapCase{"Bias",
                kUnpatched,
                {{"outMinus5", -5},
                 {"outMinus2", -2},
                 {"outMinus1", -1},
                 {"outPlus5", 5},
                 {"outPlus2", 2},
                 {"outPlus1", 1}}},
        MapCase{"Bias", 99, {{"outPlus5", 100}, {"outPlus2", 100}, {"outPlus1", 100}, {"outMinus5", 94}}},
        MapCase{"Bias", -98, {{"outMinus5", -100}, {"outMinus2", -100}, {"outMinus1", -99}, {"outPlus5", -93}}},
        MapCase{"Bias", 3, {{"outMinus5", -2}, {"outPlus1", 4}}},
        MapCase{"Scale",
                3,
                {{"outDiv10", 0.3f},
                 {"outDiv5", 0.6f},
                 {"outDiv2", 1.5f},
                 {"outMult10", 30},
                 {"outMult5", 15},
                 {"outMult2", 6}}},
        MapCase{"Scale", 20, {{"outMult10", 100}, {"outMult5", 100}, {"outMult2", 40}, {"outDiv10", 2}}},
        MapCase{"Scale", -30, {{"outMult10", -100}, {"outMult5", -100}, {"outMult2", -60}, {"outDiv2", -15}}},
        MapCase{"Scale", kUnpatched, {{"outMult10", 0}, {"outDiv10", 0}}}));

TEST(Bias, OutputReadOnlyByCvComputesFrameZeroUntilAnAudioInputReadsIt)
{
    Rig rig;
    Voltarium::Module& bias = rig.Create("Bias");
    rig.AudioInto(bias, "inSignal", [](std::uint64_t n) { return static_cast<float>(n); });
    rig.Connect(bias, "outPlus1", rig.Add<Probe>(), "inCV");
    rig.Run();
    EXPECT_EQ(Sample(bias, "outPlus1", 0), 1.0f);
    // The ramp is 5 V at this frame, so a computed sample would read 6.
    EXPECT_EQ(Sample(bias, "outPlus1", 5), 0.0f); // never written

    rig.Consume(bias, "outPlus1");
    rig.Run();
    for (std::size_t i = 0; i < Rig::kBlock; ++i)
    {
        // The source keeps counting across blocks: frame 0 now carries sample 22 and reads 23,
        // frame 21 reads 44.
        EXPECT_EQ(Sample(bias, "outPlus1", i), static_cast<float>(Rig::kBlock + i + 1)) << i;
    }
}

} // namespace
} // namespace LogicTest
