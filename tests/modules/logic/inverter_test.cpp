// Inverter: gate, envelope and LFO inversion with their LEDs, and the audio path.

#include "logic_rig.h"

namespace LogicTest
{
namespace
{

struct InverterRig
{
    Rig rig;
    Voltarium::Module& inverter = rig.Create("MultiInverter");
    SignalDsp& gate = rig.CvInto(inverter, "inGate", 0.0f).GetDSP();
    SignalDsp& env = rig.CvInto(inverter, "inEnv", 0.0f).GetDSP();
    SignalDsp& lfo = rig.CvInto(inverter, "inLFO", 0.0f).GetDSP();
};

TEST(Inverter, GateThresholdIsTwoVolts)
{
    InverterRig r;
    r.gate.cv = 2.0f;
    r.rig.Run();
    EXPECT_EQ(Out(r.inverter, "outGate"), 0.0f);
    EXPECT_EQ(Led(r.inverter, "outInGateLed"), 10.0f);
    EXPECT_EQ(Led(r.inverter, "outOutGateLed"), 0.0f);

    r.gate.cv = 1.99f;
    r.rig.Run();
    EXPECT_EQ(Out(r.inverter, "outGate"), 10.0f);
    EXPECT_EQ(Led(r.inverter, "outOutGateLed"), 10.0f);
    EXPECT_FLOAT_EQ(Led(r.inverter, "outInGateLed"), 10.0f * 0.996f);
}

TEST(Inverter, EnvelopeIsNotLimitedAndItsMetersShowTheLevelExactly)
{
    InverterRig r;
    r.env.cv = 12.0f;
    r.rig.Run();
    EXPECT_EQ(Out(r.inverter, "outEnv"), -2.0f);
    EXPECT_EQ(Led(r.inverter, "outInEnvLed"), 10.0f);
    EXPECT_EQ(Led(r.inverter, "outOutEnvLed"), 0.0f);

    // Decay 0: a falling level shows at once instead of fading.
    r.env.cv = 3.0f;
    r.rig.Run();
    EXPECT_EQ(Out(r.inverter, "outEnv"), 7.0f);
    EXPECT_EQ(Led(r.inverter, "outInEnvLed"), 3.0f);
    EXPECT_EQ(Led(r.inverter, "outOutEnvLed"), 7.0f);
}

TEST(Inverter, LfoLedsSplitIntoHalves)
{
    InverterRig r;
    r.lfo.cv = -3.0f;
    r.rig.Run();
    EXPECT_EQ(Led(r.inverter, "outInLFONegLed"), 6.0f);
    EXPECT_EQ(Led(r.inverter, "outOutLFOPosLed"), 6.0f);

    r.lfo.cv = 3.0f;
    r.rig.Run();
    EXPECT_EQ(Out(r.inverter, "outLFO"), -3.0f);
    EXPECT_EQ(Led(r.inverter, "outInLFOLed"), 8.0f);
    EXPECT_EQ(Led(r.inverter, "outInLFOPosLed"), 6.0f);
    EXPECT_EQ(Led(r.inverter, "outOutLFOLed"), 2.0f);
    EXPECT_EQ(Led(r.inverter, "outOutLFONegLed"), 6.0f);
    // The halves that are now off fade by 0.4 % per block.
    EXPECT_FLOAT_EQ(Led(r.inverter, "outInLFONegLed"), 6.0f * 0.996f);
    EXPECT_FLOAT_EQ(Led(r.inverter, "outOutLFOPosLed"), 6.0f * 0.996f);
}

TEST(Inverter, AudioIsNegatedSampleBySample)
{
    Rig rig;
    Voltarium::Module& inverter = rig.Create("MultiInverter");
    rig.Consume(inverter, "outAudio");
    rig.Run();
    EXPECT_EQ(Buffer(inverter, "outAudio").silentPrefix, nd4::kAudioBufferSize);

    // The source starts counting samples in the block it joins.
    rig.AudioInto(inverter, "inAudio", [](std::uint64_t n) { return static_cast<float>(n % 7) - 3.0f; });
    rig.Run();
    for (std::size_t i = 0; i < Rig::kBlock; ++i)
    {
        EXPECT_EQ(Sample(inverter, "outAudio", i), -(static_cast<float>(i % 7) - 3.0f)) << i;
    }
}

// "In Audio" is a plain audio input: the graph feeds a CV cable's value to it through a buffer, so the value is
// inverted like audio.
TEST(Inverter, CvCableIntoTheAudioInputIsInvertedLikeAudio)
{
    Rig rig;
    Voltarium::Module& inverter = rig.Create("MultiInverter");
    rig.CvInto(inverter, "inAudio", 4.0f);
    rig.Consume(inverter, "outAudio");
    rig.Run();
    for (std::size_t i = 0; i < Rig::kBlock; ++i)
    {
        EXPECT_EQ(Sample(inverter, "outAudio", i), -4.0f) << i;
    }
}

} // namespace
} // namespace LogicTest
