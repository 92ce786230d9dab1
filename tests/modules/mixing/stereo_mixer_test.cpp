// The stereo mixer: balance and mono pan laws at the mix outputs, their ramps, the balance kept by a silent
// channel, and the single-frame mode.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "duredod4/modules/stereo_mixer.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

namespace
{

using StereoMix5 = nd4::StereoMixer<5, false, false, true>;

/** Channel 1 of a stereo mixer with both mix outputs read. */
struct Channel1
{
    // Declared before the readers because members are initialized in order and both readers bind
    // to its outputs.
    StereoMix5 mixer{kRate};
    Reader left{mixer.outMixL};
    Reader right{mixer.outMixR};

    float L(std::size_t k = kBlock - 1) const { return mixer.outMixL.samples[k]; }
    float R(std::size_t k = kBlock - 1) const { return mixer.outMixR.samples[k]; }
};

} // namespace

TEST(StereoMixer, BalanceAndMonoPanLaws)
{
    struct Case
    {
        bool leftFed;
        bool rightFed;
        float balance;
        float left;
        float right;
    };
    // Balance 2.5 lies three quarters of the way from -5 to 5, so the mono angle is three quarters
    // of a quarter turn, 3π/8. The left gain is its cosine, about 0.383, and the right gain its
    // sine, about 0.924.
    const float quarter = std::cos(3.0f * 0.78539819f / 2.0f);
    // With both sides fed, balance only lowers the side it moves away from: 2.5 gives left 0.5 and
    // right 1. With one side fed, the channel is panned as mono and gives 0.7071 per side at the
    // centre.
    const Case cases[] = {
        {true, true, 0.0f, 1.0f, 1.0f},
        {true, true, 5.0f, 0.0f, 1.0f},
        {true, true, -5.0f, 1.0f, 0.0f},
        {true, true, 2.5f, 0.5f, 1.0f},
        {true, true, 9.0f, 0.0f, 1.0f},
        {true, false, 0.0f, 0.70710677f, 0.70710677f},
        {false, true, 0.0f, 0.70710677f, 0.70710677f},
        {true, false, -5.0f, 1.0f, 0.0f},
        {false, true, 5.0f, 0.0f, 1.0f},
        {true, false, 2.5f, quarter, std::sin(3.0f * 0.78539819f / 2.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sides " << c.leftFed << c.rightFed << " balance " << c.balance);
        Channel1 x;
        Source one(1.0f);
        if (c.leftFed)
            one.Feed(x.mixer.inSignalL[0]);
        if (c.rightFed)
            one.Feed(x.mixer.inSignalR[0]);
        x.mixer.inBalance[0].value = c.balance;
        x.mixer.Process(kBlock);
        EXPECT_NEAR(x.L(), c.left, 1e-6f);
        EXPECT_NEAR(x.R(), c.right, 1e-6f);
    }
}

TEST(StereoMixer, BalanceMovesRampAcrossTheBlockInsideTheRange)
{
    Channel1 x;
    Source one(1.0f);
    one.Feed(x.mixer.inSignalL[0]);
    one.Feed(x.mixer.inSignalR[0]);
    // Settles the balance at 0, so the next block has a ramp to show.
    x.mixer.Process(kBlock);
    x.mixer.inBalance[0].value = 5.0f;
    x.mixer.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        // The left gain leaves 1 at frame 0 and ends one step above 0, while the right gain must
        // not move at all.
        EXPECT_NEAR(x.L(k), 1.0f - static_cast<float>(k) / kBlock, 1e-6f) << k;
        EXPECT_EQ(x.R(k), 1.0f) << k;
    }
}

TEST(StereoMixer, ASilentChannelKeepsItsLastBalance)
{
    Channel1 x;
    Source one(1.0f);
    one.Feed(x.mixer.inSignalL[0]);
    // Feeds the right side by value instead of by buffer, so the test can silence it later by
    // writing 0.
    CvFeed right(x.mixer.inSignalR[0], 1.0f);
    x.mixer.Process(kBlock);
    EXPECT_EQ(x.L(), 1.0f);

    // A CV of 0 on one side and nothing on the other: the channel is skipped while its balance moves.
    x.mixer.inSignalL[0].ResetSource();
    right.value = 0.0f;
    x.mixer.inBalance[0].value = 5.0f;
    x.mixer.Process(kBlock);
    EXPECT_EQ(x.L(), 0.0f);
    EXPECT_EQ(x.R(), 0.0f);

    // The first active block ramps from the balance the channel last used.
    one.Feed(x.mixer.inSignalL[0]);
    right.value = 1.0f;
    x.mixer.Process(kBlock);
    // Had the skipped block taken over balance 5, left would start at 0 here. It starts at 1, as
    // for balance 0, and frame kBlock - 1 has come down to 1 / kBlock.
    EXPECT_NEAR(x.L(0), 1.0f, 1e-6f);
    EXPECT_NEAR(x.L(kBlock - 1), 1.0f / kBlock, 1e-6f);
}

TEST(StereoMixer, ContributionsAreLimitedPerSide)
{
    Channel1 x;
    Source big(80.0f);
    big.Feed(x.mixer.inSignalL[0]);
    big.Feed(x.mixer.inSignalR[0]);
    big.Feed(x.mixer.inSignalL[1]);
    x.mixer.inVolume[0].value = 10.0f;
    x.mixer.Process(kBlock);
    // Volume 10 lifts the first channel's 80 past the limit, so it adds 100 per side. The second
    // channel is fed on the left only and adds 80 x 0.7071, about 56.6. The sum of about 156.6
    // shows that the limit applies to each contribution and not to the mix.
    EXPECT_FLOAT_EQ(x.L(), 100.0f + 80.0f * 0.70710677f);
    EXPECT_FLOAT_EQ(x.R(), 100.0f + 80.0f * 0.70710677f);
}

TEST(StereoMixer, OneFrameUntilEitherMixIsRead)
{
    StereoMix5 mixer(kRate);
    Source one(1.0f);
    one.Feed(mixer.inSignalL[0]);
    mixer.inBalance[0].value = -5.0f;
    mixer.inOutputLevel.value = 1.0f;
    // Marking the buffers first lets the checks after Process tell how much of them was written.
    MarkUnwritten(mixer.outMixL);
    MarkUnwritten(mixer.outMixR);
    mixer.Process(kBlock);
    EXPECT_TRUE(WroteSingleFrame(mixer.outMixL));
    EXPECT_TRUE(WroteSingleFrame(mixer.outMixR));
    // Balance -5 puts the mono signal entirely on the left, and an output level of 1 doubles it.
    EXPECT_FLOAT_EQ(mixer.outMixL.samples[0], 2.0f);
    EXPECT_NEAR(mixer.outMixR.samples[0], 0.0f, 1e-6f);

    // Only the left mix gets a reader, yet both outputs must now be written in full.
    Reader left(mixer.outMixL);
    mixer.Process(kBlock);
    EXPECT_FALSE(WroteSingleFrame(mixer.outMixL));
    EXPECT_FALSE(WroteSingleFrame(mixer.outMixR));
}
