// Sample and hold: the sample-and-hold and track-and-hold outputs sample by sample on gate edges, the manual gate,
// the self-noise, the one-sample mode without readers, and the upgrade of version-1 patches.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>

#include "duredod4/modules/sample_and_track_and_hold.h"
#include "modules/sequencers/sequencers_rig.h"

using namespace SequencersTest;

namespace
{

constexpr std::size_t kFrames = 8;

/** The nd4 object with buffers for its signal and gate, and a reader on each output so that both are computed
    in full. */
struct Fixture
{
    nd4::SampleAndTrackAndHold dsp{48000.0f};
    nd4::OutputBuffer signal;
    nd4::OutputBuffer gate;
    nd4::InputBuffer shReader;
    nd4::InputBuffer thReader;

    explicit Fixture(bool readOutputs = true)
    {
        dsp.inSignal.SetSource(&signal);
        dsp.inGate.SetSource(&gate);
        if (readOutputs)
        {
            shReader.SetSource(&dsp.outSHSignal);
            thReader.SetSource(&dsp.outTHSignal);
        }
    }

    /** One block; the signal is 100 + the running sample number, so every sample tells where it was taken. */
    void Run(const std::array<float, kFrames>& gates)
    {
        for (std::size_t i = 0; i < kFrames; ++i)
        {
            signal.samples[i] = 100.0f + static_cast<float>(blockStart + i);
            gate.samples[i] = gates[i];
        }
        signal.MarkWritten();
        gate.MarkWritten();
        dsp.Process(kFrames);
        blockStart += kFrames;
    }

    std::array<float, kFrames> SH() const { return Copy(dsp.outSHSignal); }
    std::array<float, kFrames> TH() const { return Copy(dsp.outTHSignal); }

    static std::array<float, kFrames> Copy(const nd4::OutputBuffer& buffer)
    {
        std::array<float, kFrames> out{};
        std::copy(buffer.samples, buffer.samples + kFrames, out.begin());
        return out;
    }

    std::size_t blockStart = 0;
};

using Block = std::array<float, kFrames>;

} // namespace

TEST(SampleAndHold, SamplesOnRisingGatesAndTracksWhileTheGateIsHigh)
{
    Fixture f;
    f.Run({0, 0, 10, 10, 10, 0, 0, 5});
    EXPECT_EQ(f.SH(), (Block{0, 0, 102, 102, 102, 102, 102, 107}));
    EXPECT_EQ(f.TH(), (Block{0, 0, 102, 103, 104, 104, 104, 107}));
    // Across the block boundary: the gate stays high, so no new sample; then it holds.
    f.Run({5, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.SH(), (Block{107, 107, 107, 107, 107, 107, 107, 107}));
    EXPECT_EQ(f.TH(), (Block{108, 108, 108, 108, 108, 108, 108, 108}));
    EXPECT_EQ(f.dsp.outGateLed.value, 10.0f); // the gate was high in one sample of the block
    f.Run({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.dsp.outGateLed.value, 9.96f);
}

TEST(SampleAndHold, AGateWobblingAroundTheThresholdSamplesOnlyAfterFallingBelowRearmLevel)
{
    Fixture f;
    f.Run({2.0f, 1.95f, 2.1f, 1.91f, 2.5f, 1.89f, 2.0f, 2.0f});
    EXPECT_EQ(f.SH(), (Block{100, 100, 100, 100, 100, 100, 106, 106}));
    EXPECT_FALSE(f.dsp.IsArmed());
}

TEST(SampleAndHold, ManualGateFollowsTheInputThroughItsBlockAndTracksWhileHeld)
{
    Fixture f;
    f.Run({0, 0, 0, 0, 0, 0, 0, 0});
    f.dsp.inManualGate.value = 10.0f;
    f.Run({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.SH(), (Block{108, 109, 110, 111, 112, 113, 114, 115}));
    EXPECT_EQ(f.TH(), f.SH());
    EXPECT_EQ(f.dsp.outGateLed.value, 10.0f);

    // Still pressed, no gate: the held value stays at the last sample, the tracking output follows.
    f.Run({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.SH(), (Block{115, 115, 115, 115, 115, 115, 115, 115}));
    EXPECT_EQ(f.TH(), (Block{116, 117, 118, 119, 120, 121, 122, 123}));

    // Released: both hold.
    f.dsp.inManualGate.value = 0.0f;
    f.Run({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.SH(), (Block{115, 115, 115, 115, 115, 115, 115, 115}));
    EXPECT_EQ(f.TH(), (Block{123, 123, 123, 123, 123, 123, 123, 123}));
}

TEST(SampleAndHold, WithoutSignalEachRisingGateHoldsANewNoiseValue)
{
    nd4::SampleAndTrackAndHold a(48000.0f);
    nd4::SampleAndTrackAndHold b(48000.0f);
    nd4::InputBuffer readerA;
    readerA.SetSource(&a.outSHSignal);
    std::set<float> values;
    bool differs = false;
    for (int edge = 0; edge < 64; ++edge)
    {
        for (float gate : {10.0f, 0.0f})
        {
            a.inManualGate.value = gate; // no gate patched: the button does the sampling
            b.inManualGate.value = gate;
            a.Process(16);
            b.Process(16);
        }
        const float held = a.outSHSignal.samples[15];
        EXPECT_GE(held, -5.0f);
        EXPECT_LE(held, 5.0f);
        values.insert(held);
        differs = differs || held != b.outSHSignal.samples[0];
    }
    EXPECT_GT(values.size(), 60u);
    EXPECT_LT(*values.begin(), -2.0f);
    EXPECT_GT(*values.rbegin(), 2.0f);
    EXPECT_TRUE(differs); // seeded independently
}

TEST(SampleAndHold, WithoutReadersAConstantGateCostsOneSamplePerBlock)
{
    nd4::SampleAndTrackAndHold dsp(48000.0f);
    dsp.SeedGenerator(1234);
    std::mt19937 reference(1234);
    const auto noise = [&reference] {
        return static_cast<float>(static_cast<double>(reference()) * (10.0 / 4294967296.0) - 5.0);
    };
    dsp.outSHSignal.samples[1] = 77.0f;

    dsp.inManualGate.value = 10.0f;
    dsp.Process(32);
    EXPECT_EQ(dsp.outSHSignal.samples[0], noise()); // one draw for the whole block
    EXPECT_EQ(dsp.outSHSignal.samples[1], 77.0f);   // untouched
    EXPECT_EQ(dsp.outSHSignal.silentPrefix, 0u);

    // Once read, the output is computed in full, one draw per sample.
    nd4::InputBuffer reader;
    reader.SetSource(&dsp.outSHSignal);
    dsp.inManualGate.value = 0.0f;
    dsp.Process(4);
    dsp.inManualGate.value = 10.0f;
    dsp.Process(4);
    for (int i = 0; i < 4; ++i)
    {
        noise(); // the block with the button released draws too
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(dsp.outSHSignal.samples[i], noise()) << i;
    }
}

TEST(SampleAndHold, AModuleResetClearsTheHeldValuesAndRearms)
{
    Fixture f;
    f.Run({10, 10, 10, 10, 10, 10, 10, 10});
    ASSERT_FALSE(f.dsp.IsArmed());
    f.dsp.Reset();
    f.Run({10, 10, 10, 10, 10, 10, 10, 10}); // re-armed: samples again at once
    EXPECT_EQ(f.SH()[0], 108.0f);
    f.dsp.Reset();
    f.Run({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.SH()[0], 0.0f);
    EXPECT_EQ(f.TH()[0], 0.0f);
}

TEST(SampleAndHold, VersionOnePatchesKeepTheirWiresAndLoseTheManualHoldValue)
{
    Rig rig;
    Voltarium::Module& sh = rig.Create("SampleAndHold");
    Voltarium::Module& sequencer = rig.Create("GateSequencer8");
    Voltarium::Module& quantizer = rig.Create("Quantizer");

    Voltarium::UserValues saved;
    saved.stateVersion = 1;
    saved.cvValues["inManualHold"] = {10.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    saved.cvValues["inManualGate"] = {0.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    saved.attenuators["inHold"] = 2.5f;
    saved.attenuators["inSignal"] = 4.0f;
    testing::internal::CaptureStderr();
    EXPECT_EQ(sh.LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(*sh.GetAudioInputAttenuatorPointer("inGate"), 2.5f);
    EXPECT_EQ(*sh.GetAudioInputAttenuatorPointer("inSignal"), 4.0f);
    EXPECT_EQ(*sh.GetModulationAmountPointer("inManualGate", 0), 0.5f);

    // Cables saved to the old names land on the new ports.
    ASSERT_TRUE(rig.Connect(sequencer, "outLongGate", sh, "inHold"));
    ASSERT_TRUE(rig.Connect(sh, "outSignal", quantizer, "inSignal"));
    const Voltarium::Connection gate = rig.state.GetIncomingConnections({&sh, "inGate", 0});
    EXPECT_EQ(gate.producer, &sequencer);
    EXPECT_EQ(gate.output, "outLongGate");
    const Voltarium::Connection out = rig.state.GetIncomingConnections({&quantizer, "inSignal", 0});
    EXPECT_EQ(out.producer, &sh);
    EXPECT_EQ(out.output, "outSHSignal");
}
