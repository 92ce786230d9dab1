// The VCA: gains of the three modes measured at the outputs, the limits, the silent and single-frame shortcuts,
// the smoothing of the control inputs and the mode LEDs.

#include <gtest/gtest.h>

#include <cmath>

#include "duredod4/modules/multi_channel_vca.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

namespace
{

using VCA = nd4::MultiChannelVCA<2>;

/** A VCA with 1 V on both signal inputs and both outputs read, so each output shows the gain. */
struct VcaFixture
{
    // Declared before the readers because members are built in declaration order and both readers
    // bind to its outputs.
    VCA vca{kRate};
    Source one{1.0f};
    Source cvA;
    Source cvB;
    Reader out1{vca.outSignal[0]};
    Reader out2{vca.outSignal[1]};

    VcaFixture()
    {
        one.Feed(vca.inSignal[0]);
        one.Feed(vca.inSignal[1]);
    }

    /** Enough blocks for the 1 ms smoothers to settle. */
    void Settle()
    {
        for (int b = 0; b < 40; ++b)
        {
            vca.Process(kBlock);
        }
    }

    // The default index is the last frame of the latest block, where the smoothers have had the
    // longest time to approach their targets.
    float Gain(std::size_t k = kBlock - 1) const { return vca.outSignal[0].samples[k]; }
};

} // namespace

TEST(VCA, GainsOfTheThreeModes)
{
    struct Case
    {
        float mode;
        float bias;
        float a;
        float b;
        float dynamics;
        float gain;
    };
    // Mode 0 expects 0.1 x (bias + A + B) held within 0..1, so 5 + 3 + 2 gives 1 and 5 - 10 gives
    // 0. Modes 1 and 2 expect 0.2 x the sum and keep its sign: 5 - 10 gives -1. Dynamics
    // multiplies by a power of two, so 1 doubles and -1 halves. The magnitude stops at 50, reached
    // by 2^10 = 1024 and by 0.2 x -500 = -100. Mode 0.5 must already leave mode 0, which would
    // give 0.5 here, and 9 must still act as a valid mode.
    const Case cases[] = {
        {0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.5f},      {0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, 5.0f, 3.0f, 2.0f, 0.0f, 1.0f},      {0.0f, 5.0f, -10.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 1.0f},      {1.0f, 5.0f, -5.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 5.0f, -10.0f, 0.0f, 0.0f, -1.0f},   {1.0f, 5.0f, 0.0f, 0.0f, 1.0f, 2.0f},
        {1.0f, 5.0f, 0.0f, 0.0f, -1.0f, 0.5f},     {1.0f, 5.0f, 0.0f, 0.0f, 10.0f, 50.0f},
        {1.0f, 0.0f, -500.0f, 0.0f, 0.0f, -50.0f}, {2.0f, 5.0f, 0.0f, -10.0f, 0.0f, -1.0f},
        {0.5f, 5.0f, 0.0f, 0.0f, 0.0f, 1.0f},      {1.5f, 0.0f, 5.0f, 0.0f, 0.0f, 1.0f},
        {9.0f, 0.0f, 5.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " bias " << c.bias << " A " << c.a << " B " << c.b
                                        << " vel " << c.dynamics);
        // A fresh fixture for each case keeps smoother state from leaking into the next one.
        VcaFixture x;
        x.cvA.Fill([&](std::size_t) { return c.a; });
        x.cvB.Fill([&](std::size_t) { return c.b; });
        x.cvA.Feed(x.vca.inAmplitude1);
        x.cvB.Feed(x.vca.inAmplitude2);
        x.vca.inMode.value = c.mode;
        x.vca.inBias.value = c.bias;
        x.vca.inDynamics.value = c.dynamics;
        x.Settle();
        EXPECT_NEAR(x.Gain(), c.gain, 1e-4f);
        // Both channels carry the same 1 V, so exact equality shows that one gain serves them
        // both.
        EXPECT_EQ(x.vca.outSignal[1].samples[kBlock - 1], x.Gain());
        // A gain computed to 0 still writes its frames; only a known zero gain takes the shortcut.
        EXPECT_EQ(x.vca.outSignal[0].silentPrefix, 0u);
    }
}

TEST(VCA, OutputsAreLimitedTo100)
{
    VcaFixture x;
    x.one.Fill([](std::size_t) { return 50.0f; });
    x.vca.inMode.value = 1.0f;
    x.vca.inBias.value = 5.0f;
    x.vca.inDynamics.value = 10.0f;
    x.vca.Process(kBlock);
    // The gain is held at 50, so 50 V would come out as 2500 without the output limit. Bias alone
    // opens the gain, so one block is enough.
    EXPECT_EQ(x.Gain(), 100.0f);
}

TEST(VCA, KnownZeroGainOrSilentSignalsOnlyMarkTheOutputsSilent)
{
    VcaFixture x; // a new module: mode 0, bias 0, no controls
    // A leftover sample with no silent prefix: the block must both mark the buffer silent and
    // leave no trace of the 7.
    x.vca.outSignal[0].samples[3] = 7.0f;
    x.vca.outSignal[0].silentPrefix = 0;
    x.vca.Process(kBlock);
    EXPECT_EQ(x.vca.outSignal[0].silentPrefix, nd4::kAudioBufferSize);
    EXPECT_EQ(x.vca.outSignal[0].samples[3], 0.0f);
    EXPECT_EQ(x.vca.outSignal[1].silentPrefix, nd4::kAudioBufferSize);

    // Unconnected signals: silent whatever the gain.
    x.vca.inBias.value = 10.0f;
    // Bias 10 makes the mode 0 gain 1, so the gain can't be the cause of the silence here.
    x.vca.inSignal[0].ResetSource();
    x.vca.inSignal[1].ResetSource();
    x.vca.Process(kBlock);
    EXPECT_EQ(x.vca.outSignal[0].silentPrefix, nd4::kAudioBufferSize);
    EXPECT_EQ(x.vca.outSignal[1].silentPrefix, nd4::kAudioBufferSize);
}

TEST(VCA, SmoothersDecayToExactlyZeroSoTheShortcutReturns)
{
    VcaFixture x;
    x.cvA.Fill([](std::size_t) { return 10.0f; });
    x.cvA.Feed(x.vca.inAmplitude1);
    x.Settle();
    EXPECT_NEAR(x.Gain(), 1.0f, 1e-4f);
    x.vca.inAmplitude1.ResetSource();
    // The cap of 100 blocks ends the test even if the state never reaches zero, and the check
    // below then fails.
    for (int b = 0; b < 100 && x.vca.SmootherA().state != 0.0f; ++b)
    {
        x.vca.Process(kBlock);
    }
    EXPECT_EQ(x.vca.SmootherA().state, 0.0f);
    // One more block, because the state may have reached zero partway through the last one. This
    // block starts from zero.
    x.vca.Process(kBlock);
    EXPECT_EQ(x.vca.outSignal[0].silentPrefix, nd4::kAudioBufferSize);
}

TEST(VCA, UnreadOutputsGetOneFrameFromTheFirstValues)
{
    // No reader is attached to either output, unlike in the fixture.
    VCA vca(kRate);
    Source signal;
    // Each sample has its own value, so the output reveals which frame was used.
    signal.Fill([](std::size_t i) { return 2.0f + static_cast<float>(i); });
    signal.Feed(vca.inSignal[0]);
    CvFeed cv(vca.inAmplitude1, 4.0f);
    vca.inBias.value = 1.0f;
    vca.inDynamics.value = 1.0f;
    MarkUnwritten(vca.outSignal[0]);
    vca.Process(kBlock);
    EXPECT_TRUE(WroteSingleFrame(vca.outSignal[0]));
    // Unsmoothed: 2^1 x 0.1 x (1 + 4) = 1, on the first sample 2.
    EXPECT_FLOAT_EQ(vca.outSignal[0].samples[0], 2.0f);
    EXPECT_EQ(vca.outSignal[1].samples[0], 0.0f);
}

TEST(VCA, RingModeMultipliesByTheUnsmoothedControl)
{
    VcaFixture x;
    // The control flips sign on every sample, which smoothing would flatten. Unsmoothed, 0.2 x 5
    // gives a gain of exactly 1 or -1.
    x.cvA.Fill([](std::size_t i) { return (i % 2 == 0) ? 5.0f : -5.0f; });
    x.cvA.Feed(x.vca.inAmplitude1);
    x.vca.inMode.value = 2.0f;
    x.vca.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        EXPECT_FLOAT_EQ(x.Gain(k), k % 2 == 0 ? 1.0f : -1.0f) << k;
    }
}

TEST(VCA, LeavingRingModeRestoresTheSmoothing)
{
    VcaFixture x;
    x.cvA.Fill([](std::size_t) { return 5.0f; });
    x.cvA.Feed(x.vca.inAmplitude1);
    x.vca.inMode.value = 2.0f;
    x.Settle();
    EXPECT_FLOAT_EQ(x.Gain(), 1.0f);

    x.vca.inMode.value = 1.0f;
    x.Settle();
    // The smoother's steady gain is unity again: the settled control gives 0.2 x 5.
    EXPECT_NEAR(x.Gain(), 1.0f, 1e-4f);

    // And it smooths: a step of the control reaches the gain gradually.
    x.cvA.Fill([](std::size_t) { return 10.0f; });
    x.vca.Process(kBlock);
    // The gain heads from 1 towards 0.2 x 10 = 2. The first frame may cover only a small part of
    // that gap, and a single block must not complete it.
    EXPECT_GT(x.Gain(0), 1.0f);
    EXPECT_LT(x.Gain(0), 1.1f);
    EXPECT_LT(x.Gain(), 2.0f);
}

TEST(VCA, LedsFollowTheModeAndFade)
{
    VcaFixture x;
    x.vca.inMode.value = 2.0f;
    x.vca.Process(kBlock);
    EXPECT_EQ(x.vca.outModeRingLed.value, 10.0f);
    EXPECT_EQ(x.vca.outModeUnipolarLed.value, 0.0f);
    x.vca.inMode.value = 1.0f;
    x.vca.Process(kBlock);
    EXPECT_EQ(x.vca.outModeBipolarLed.value, 10.0f);
    // The lamp of the mode just left drops only from 10 to 9.96 in one block, while the new one
    // lights fully at once.
    EXPECT_FLOAT_EQ(x.vca.outModeRingLed.value, 9.96f);
}

TEST(VCA, SmoothersFollowARateChangeAtTheReset)
{
    VCA vca(kRate);
    vca.SetSampleRate(96000.0f);
    Source one(1.0f);
    one.Feed(vca.inSignal[0]);
    // The smoothers are inspected only after a block has run at the new rate.
    vca.Process(kBlock);
    EXPECT_EQ(vca.SmootherA().rate, 96000.0f);
    // At 96 kHz, 1 ms is 96 samples, so the feedback is exp(-1/96), about 0.9896.
    EXPECT_FLOAT_EQ(vca.SmootherB().feedback, static_cast<float>(std::exp(-1.0 / 96.0)));
}
