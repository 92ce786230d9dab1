// Per-block gathering of inputs: slewed values and amounts, attenuators, fades of wires made or removed while
// audio runs, and CV feeding audio inputs.

#include <gtest/gtest.h>

#include "core/graph/graph_test_modules.h"
#include "core/per_block_slew.h"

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

namespace
{

/** A modulation amount as it was always handled before unwired slots were skipped: slewed on every block, cable or
    not. The gathered value of an input whose own value is 0 is then amount x 0.2 x source while wired. */
struct AmountReference
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    bool restart = true;

    float Block(float amount, bool wired, float source)
    {
        Voltarium::SlewPerBlock(amount, current, target, step, restart);
        return wired ? 0.0f + current * 0.2f * source : 0.0f;
    }
};

struct SettleCase
{
    const char* name;
    bool wiredFromStart;
    int slewBlocksBeforeUnplug; ///< after the amount changes to its second value, while wired
    int unpluggedBlocks;
};

} // namespace

// A slot without a cable is not gathered; a cable arriving later must find the amount exactly where slewing it every
// block would have put it, and from then on the amount slews as it always did.
TEST_F(Gathering, AnAmountSettlesExactlyAsBeforeWhenACableArrivesLater)
{
    const SettleCase cases[] = {
        {"cable arrives long after the amount was set", false, 0, 300},
        {"cable arrives while the module's first block is still due", false, 0, 0},
        {"unplugged mid-slew, plugged back within the slew", true, 40, 30},
        {"unplugged mid-slew, plugged back long after", true, 40, 400},
        {"unplugged when settled, plugged back at once", true, 250, 1},
    };
    for (const SettleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SynthState graph{48000.0f};
        Source* cv = Add<Source>(graph);
        Pass* target = Add<Pass>(graph);
        cv->SetInputValue("inValue", 2.0f);
        float* amount = target->GetModulationAmountPointer("inCV", 1);
        ASSERT_NE(amount, nullptr);
        AmountReference reference;
        bool wired = false;
        auto block = [&] {
            const float expected = reference.Block(*amount, wired, 2.0f);
            graph.RenderBlock();
            return expected;
        };
        auto plug = [&](bool on) {
            if (on)
                ASSERT_TRUE(graph.Connect(cv, "outCV", target, "inCV", 2));
            else
                ASSERT_TRUE(graph.Disconnect(cv, "outCV", target, "inCV", 2));
            wired = on;
        };

        *amount = 3.0f;
        if (c.wiredFromStart)
            plug(true);
        if (c.unpluggedBlocks > 0)
        {
            for (int i = 0; i < 300; ++i)
                block();
        }
        if (c.wiredFromStart)
        {
            *amount = 8.0f;
            for (int i = 0; i < c.slewBlocksBeforeUnplug; ++i)
                block();
            plug(false);
        }
        for (int i = 0; i < c.unpluggedBlocks; ++i)
            block();
        plug(true);
        for (int i = 0; i < 260; ++i)
        {
            if (i == 20)
                *amount = -4.0f; // and a change once wired slews as before
            const float expected = block();
            ASSERT_EQ(target->GetDSP().outCV.value, expected) << "block " << i << " after the cable arrived";
        }
    }
}
