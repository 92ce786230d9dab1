// Per-block gathering of inputs: slewed values and amounts, attenuators, fades of wires made or removed while
// audio runs, and CV feeding audio inputs.

#include <gtest/gtest.h>

#include "core/graph/graph_test_modules.h"

using namespace GraphTest;
using Voltarium::SynthState;

namespace
{

constexpr std::uint64_t kBlock = 24; // 48 kHz

class Gathering : public ::testing::Test
{
protected:
    SynthState state{48000.0f};
    Sink* sink = Add<Sink>(state);
    Source* source = Add<Source>(state);
    Pass* pass = Add<Pass>(state);
    Mix* mix = Add<Mix>(state);

    void SetUp() override
    {
        state.Connect(pass, "outAudio", sink, "inSignal1", 0);
        state.Connect(mix, "outAudio", sink, "inSignal2", 0);
    }

    const float* PassOut() { return pass->GetDSP().outAudio.samples; }
    const float* MixOut() { return mix->GetDSP().outAudio.samples; }

    /** Applies what is queued, as the audio thread does at the start of a host call, and renders a block. */
    void HostBlock()
    {
        state.TryProcessOperations();
        state.RenderBlock();
    }
};

} // namespace

TEST_F(Gathering, AnAttenuatorMovedToZeroReachesSilenceIn200EqualSteps)
{
    source->SetInputValue("inValue", 1.0f);
    state.Connect(source, "outAudio", pass, "inAudio", 0);
    state.RenderBlock();
    ASSERT_EQ(PassOut()[0], 1.0f);

    pass->SetInputValue("inAudio", 0.0f);
    for (int block = 1; block <= 200; ++block)
    {
        state.RenderBlock();
        ASSERT_NEAR(PassOut()[0], 1.0f - 0.005f * static_cast<float>(block), 1e-5f) << block;
        ASSERT_EQ(PassOut()[kBlock - 1], PassOut()[0]) << "the gain is constant within a block";
        if (block < 200)
        {
            ASSERT_GT(PassOut()[0], 0.0f) << block;
        }
    }
    EXPECT_EQ(PassOut()[0], 0.0f);
}

TEST_F(Gathering, KnobsSlewButPlainCVInputsFollowAtOnceWhileAmountsSlew)
{
    // The knob's value (smooth) moves 1/200 of the distance per block.
    state.RenderBlock();
    source->SetInputValue("inValue", 10.0f);
    state.RenderBlock();
    EXPECT_FLOAT_EQ(source->GetDSP().outCV.value, 0.05f);

    // A plain CV input follows its own value at once, while a modulation slot's amount (1.0 until now) slews.
    state.Connect(source, "outCV", pass, "inCV", 1);
    float* amount = pass->GetModulationAmountPointer("inCV", 0);
    ASSERT_NE(amount, nullptr);
    *amount = 5.0f;
    pass->SetInputValue("inCV", 3.0f);
    state.RenderBlock();
    const float slewedAmount = 1.0f + (5.0f - 1.0f) * 0.005f;
    EXPECT_FLOAT_EQ(pass->GetDSP().outCV.value, 3.0f + slewedAmount * 0.2f * source->GetDSP().outCV.value);
}

TEST_F(Gathering, AWireAddedWhileRunningFadesInOverOneBlockAgainstTheDefaultLevel)
{
    source->SetInputValue("inValue", 2.0f);
    state.SetRunning();
    HostBlock(); // mix.inB reads its default level 1.0 and its gain settles at unity
    HostBlock();
    ASSERT_EQ(MixOut()[5], 1.0f);

    state.Connect(source, "outAudio", mix, "inB", 0);
    HostBlock();
    for (std::uint64_t i = 0; i < kBlock; ++i)
    {
        const float x = static_cast<float>(i) / kBlock;
        EXPECT_FLOAT_EQ(MixOut()[i], 2.0f * x + 1.0f * (1.0f - x)) << i;
    }
    HostBlock();
    EXPECT_EQ(MixOut()[0], 2.0f);
    EXPECT_EQ(mix->GetDSP().inB.source, &source->GetDSP().outAudio); // unity gain: read in place
    state.SetStopped();
}

TEST_F(Gathering, AWireRemovedWhileRunningFadesOutAndCompletesAfterTheBlock)
{
    source->SetInputValue("inValue", 2.0f);
    state.Connect(source, "outAudio", mix, "inB", 0);
    state.SetRunning();
    HostBlock();
    HostBlock();

    state.Disconnect(source, "outAudio", mix, "inB", 0);
    HostBlock();
    for (std::uint64_t i = 0; i < kBlock; ++i)
    {
        const float x = static_cast<float>(i) / kBlock;
        EXPECT_FLOAT_EQ(MixOut()[i], 2.0f * (1.0f - x) + 1.0f * x) << i;
    }
    EXPECT_EQ(mix->GetDSP().inB.source, mix->GetDSP().inB.defaultSource);
    EXPECT_EQ(source->GetDSP().outAudio.consumerCount, 0u);
    HostBlock();
    EXPECT_EQ(MixOut()[0], 1.0f);
    state.SetStopped();
}

TEST_F(Gathering, ACVOutputFeedsAudioInputsWithItsValue)
{
    source->SetInputValue("inValue", 3.0f);
    state.Connect(source, "outCV", pass, "inAudio", 0);  // plain input: a scratch buffer holding the value
    state.Connect(source, "outCV", pass, "inHybrid", 0); // hybrid input: fed the value directly
    pass->SetInputValue("inHybrid", 2.5f);               // half gain
    state.RenderBlock();

    EXPECT_TRUE(pass->GetDSP().inHybrid.IsFedByValue());
    EXPECT_FALSE(pass->GetDSP().inAudio.IsFedByValue());
    for (std::uint64_t i = 0; i < kBlock; ++i)
        EXPECT_EQ(PassOut()[i], 3.0f + 0.5f * 3.0f) << i;
}
