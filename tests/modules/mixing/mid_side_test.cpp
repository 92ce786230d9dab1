// The mid/side converter: a round trip gives the pair back, and the sum and difference at the edges.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "duredod4/modules/mid_side.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

TEST(MidSide, RoundTripGivesThePairBack)
{
    nd4::MidSide encode(kRate);
    nd4::MidSide decode(kRate);
    Source left;
    Source right;
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    left.Fill([&](std::size_t) { return noise(random); });
    right.Fill([&](std::size_t) { return noise(random); });
    left.Feed(encode.inAudio1);
    right.Feed(encode.inAudio2);
    // The decoder reads the encoder's own output buffers, so the encoder has to process first. The
    // same object type undoes itself: with m = (a + b) x 0.7071 and s = (a - b) x 0.7071, (m + s)
    // x 0.7071 is a again.
    decode.inAudio1.SetSource(&encode.outAudio1);
    decode.inAudio2.SetSource(&encode.outAudio2);
    encode.Process(nd4::kAudioBufferSize);
    decode.Process(nd4::kAudioBufferSize);
    for (std::size_t i = 0; i < nd4::kAudioBufferSize; ++i)
    {
        EXPECT_NEAR(decode.outAudio1.samples[i], left.buffer.samples[i], 1e-6f) << i;
        EXPECT_NEAR(decode.outAudio2.samples[i], right.buffer.samples[i], 1e-6f) << i;
    }
}

TEST(MidSide, OneInputOrTwoEqualInputs)
{
    nd4::MidSide ms(kRate);
    Source a(2.0f);
    a.Feed(ms.inAudio1);
    ms.Process(kBlock);
    // The open second input counts as 0, so sum and difference are both 2 x 0.7071.
    EXPECT_FLOAT_EQ(ms.outAudio1.samples[kBlock - 1], 2.0f * 0.70710677f);
    EXPECT_FLOAT_EQ(ms.outAudio2.samples[kBlock - 1], 2.0f * 0.70710677f);

    a.Feed(ms.inAudio2);
    ms.Process(kBlock);
    // Equal inputs give (2 + 2) x 0.7071 = 2.828 as the sum, and a difference of exactly 0.
    EXPECT_FLOAT_EQ(ms.outAudio1.samples[0], 2.0f * 1.4142135f);
    EXPECT_EQ(ms.outAudio2.samples[0], 0.0f);
}

TEST(MidSide, AnEmptyBlockWritesNoSamples)
{
    nd4::MidSide ms(kRate);
    Source a(2.0f);
    a.Feed(ms.inAudio1);
    // The 9 is a marker that any write to the first sample would replace.
    ms.outAudio1.samples[0] = 9.0f;
    ms.Process(0);
    EXPECT_EQ(ms.outAudio1.samples[0], 9.0f);
    EXPECT_EQ(ms.outAudio1.silentPrefix, 0u);
}
