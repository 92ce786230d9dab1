// The mono mixers: gain and level laws measured at the mix output, per-contribution limits, ramps, the skipped
// channels, the single-frame mode, and the two embedded mixers of "Dual Mix".

#include <gtest/gtest.h>

#include <cmath>

#include "duredod4/modules/mixer.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

namespace
{

using Mix5 = nd4::Mixer<5, false, false>;
using PolarizingMix5 = nd4::Mixer<5, true, true>;

/** The steady mix of one channel carrying 1 V, volume and level held. */
template <typename M>
float MixGain(float volume, float level)
{
    M mixer(kRate);
    Source one(1.0f);
    one.Feed(mixer.inSignal[0]);
    // Without a reader the mixer computes sample 0 only, and the last sample returned below would
    // not be a result.
    Reader reader(mixer.outMix);
    mixer.inVolume[0].value = volume;
    mixer.inOutputLevel.value = level;
    mixer.Process(kBlock);
    // A new mixer starts at the volume it finds. If its first block ramped, the last sample would
    // still be short of the final gain.
    return mixer.outMix.samples[kBlock - 1];
}

} // namespace

TEST(Mixer, GainIsLinearInVolumeAndLevelIsExponential)
{
    struct Case
    {
        float volume;
        float level;
        float plain;
        float polarizing;
    };
    // With 1 V in, the mix is volume / 5 x 2^level: volume 5 and level -2 give 1 x 0.25. The plain
    // mixer treats a negative volume as 0, while the polarizing one inverts. Volume 600 would give
    // 120 V and meets the limit of 100.
    const Case cases[] = {
        {5.0f, 0.0f, 1.0f, 1.0f},       {10.0f, 0.0f, 2.0f, 2.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},       {-5.0f, 0.0f, 0.0f, -1.0f},
        {600.0f, 0.0f, 100.0f, 100.0f}, {-600.0f, 0.0f, 0.0f, -100.0f},
        {5.0f, 2.0f, 4.0f, 4.0f},       {5.0f, -2.0f, 0.25f, 0.25f},
        {5.0f, 3.0f, 8.0f, 8.0f}, // a level CV beyond the knob is not limited
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " level " << c.level);
        EXPECT_FLOAT_EQ(MixGain<Mix5>(c.volume, c.level), c.plain);
        EXPECT_FLOAT_EQ(MixGain<PolarizingMix5>(c.volume, c.level), c.polarizing);
    }
}

TEST(Mixer, EachContributionIsLimitedButTheSumIsNot)
{
    Mix5 mixer(kRate);
    Source sine;
    // A 60 V sine at gain 2 would swing to 120 V, so its tops are cut off at 100.
    sine.Fill([](std::size_t i) { return 60.0f * std::sin(0.3f * static_cast<float>(i)); });
    sine.Feed(mixer.inSignal[0]);
    Reader reader(mixer.outMix);
    mixer.inVolume[0].value = 10.0f;
    mixer.Process(kBlock);
    float peak = 0.0f;
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        EXPECT_FLOAT_EQ(mixer.outMix.samples[i], std::fmax(-100.0f, std::fmin(100.0f, 2.0f * sine.buffer.samples[i])));
        peak = std::fmax(peak, std::fabs(mixer.outMix.samples[i]));
    }
    EXPECT_EQ(peak, 100.0f);

    // One source buffer can feed several inputs. Both channels now reach 100 V at the same
    // samples, and their sum of 200 V has to pass uncut.
    sine.Feed(mixer.inSignal[1]);
    mixer.inVolume[1].value = 10.0f;
    mixer.Process(kBlock);
    peak = 0.0f;
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        peak = std::fmax(peak, std::fabs(mixer.outMix.samples[i]));
    }
    EXPECT_EQ(peak, 200.0f);
}

TEST(Mixer, VolumeTurnsRampOverOneBlockThenTheChannelIsSkipped)
{
    Mix5 mixer(kRate);
    Source one(1.0f);
    one.Feed(mixer.inSignal[0]);
    Reader reader(mixer.outMix);
    // This block settles the channel at its initial gain of 1, which is where the ramp below
    // starts.
    mixer.Process(kBlock);
    mixer.inVolume[0].value = 0.0f;
    mixer.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        // Sample 0 still has the old gain, and sample k has lost k / 22 of it. The last sample is
        // therefore at 1 / 22, and 0 is first reached in the following block.
        EXPECT_NEAR(mixer.outMix.samples[k], 1.0f - static_cast<float>(k) / kBlock, 1e-6f) << k;
    }
    EXPECT_NEAR(mixer.outMix.samples[kBlock - 1], 1.0f / kBlock, 1e-6f);
    mixer.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        EXPECT_EQ(mixer.outMix.samples[k], 0.0f);
    }

    // A reset takes the volume as it is now, without a ramp from the value before.
    mixer.inVolume[0].value = 10.0f;
    // Without the reset the block would ramp up from gain 0 and start with 0 instead of 10 / 5 =
    // 2.
    mixer.Reset();
    mixer.Process(kBlock);
    EXPECT_EQ(mixer.outMix.samples[0], 2.0f);
}

TEST(Mixer, ComputesOneFrameWhileNoAudioInputReadsTheMix)
{
    Mix5 mixer(kRate);
    // The marker values start at sample 1, so they survive only if the mixer leaves the rest of
    // the block alone.
    MarkUnwritten(mixer.outMix);
    mixer.Process(kBlock);
    EXPECT_TRUE(WroteSingleFrame(mixer.outMix));
    EXPECT_EQ(mixer.outMix.samples[0], 0.0f);
    // The one sample is 0, yet the block is not declared silent, as the samples after it were not
    // written.
    EXPECT_EQ(mixer.outMix.silentPrefix, 0u);

    // One frame from the inputs' first values and the current volumes, without a ramp.
    Source ramp;
    ramp.Fill([](std::size_t i) { return 3.0f + static_cast<float>(i); });
    ramp.Feed(mixer.inSignal[0]);
    CvFeed cv(mixer.inSignal[1], 2.0f);
    mixer.inVolume[0].value = 10.0f;
    mixer.inOutputLevel.value = 1.0f;
    mixer.Process(kBlock);
    EXPECT_TRUE(WroteSingleFrame(mixer.outMix));
    // Channel 1 gives 3 V x 2 and channel 2 gives 2 V at its initial gain of 1. Level 1 doubles
    // the sum of 8 to 16.
    EXPECT_FLOAT_EQ(mixer.outMix.samples[0], 2.0f * (3.0f * 2.0f + 2.0f));

    {
        // The reader unplugs itself when it is destroyed, so the inner braces decide how long the
        // mix output counts as read.
        Reader reader(mixer.outMix);
        MarkUnwritten(mixer.outMix);
        mixer.Process(kBlock);
        EXPECT_FALSE(WroteSingleFrame(mixer.outMix));
    }
    // Unpatched again: back to one frame.
    MarkUnwritten(mixer.outMix);
    mixer.Process(kBlock);
    EXPECT_TRUE(WroteSingleFrame(mixer.outMix));
}

TEST(Mixer, NothingConnectedGivesABlockOfZeros)
{
    Mix5 mixer(kRate);
    Reader reader(mixer.outMix);
    // Zeros have to be written over the markers: an output in use gets a full block even with
    // nothing patched in.
    MarkUnwritten(mixer.outMix);
    mixer.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        EXPECT_EQ(mixer.outMix.samples[k], 0.0f);
    }
}

TEST(Mixer, ACvCableGivesAConstantBlock)
{
    Mix5 mixer(kRate);
    Reader reader(mixer.outMix);
    CvFeed cv(mixer.inSignal[0], 3.25f);
    mixer.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        EXPECT_EQ(mixer.outMix.samples[k], 3.25f);
    }
    // A CV of exactly 0 is a silent channel.
    cv.value = 0.0f;
    // The feed handed the mixer a pointer to its own value, so the change above is seen without
    // patching again, and the feed has to outlive the blocks that read it.
    mixer.Process(kBlock);
    EXPECT_EQ(mixer.outMix.samples[0], 0.0f);
}

TEST(Mixer, PolarizingMixerInvertsAndWritesEachChannel)
{
    PolarizingMix5 mixer(kRate);
    Source signal;
    signal.Fill([](std::size_t i) { return static_cast<float>(i) - 4.0f; });
    signal.Feed(mixer.inSignal[0]);
    Reader mixReader(mixer.outMix);
    Reader outReader(mixer.outSignal[0]);
    // Volume -5 is a gain of exactly -1, which allows exact comparisons. The signal crosses 0 at
    // sample 4, where 0 and -0 compare as equal.
    mixer.inVolume[0].value = -5.0f;
    mixer.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        EXPECT_EQ(mixer.outSignal[0].samples[k], -signal.buffer.samples[k]);
        EXPECT_EQ(mixer.outMix.samples[k], -signal.buffer.samples[k]);
    }
    // Unplugged channels give silent outputs.
    EXPECT_EQ(mixer.outSignal[1].silentPrefix, nd4::kAudioBufferSize);
    // Unplugging must also clear what the last block left: sample 3 held -(3 - 4) = 1 and has to
    // read 0 afterwards.
    mixer.inSignal[0].ResetSource();
    mixer.Process(kBlock);
    EXPECT_EQ(mixer.outSignal[0].silentPrefix, nd4::kAudioBufferSize);
    EXPECT_EQ(mixer.outSignal[0].samples[3], 0.0f);
}

TEST(Mixer, PolarizingMixerStaysInBlockModeWhileAChannelOutputIsRead)
{
    PolarizingMix5 mixer(kRate);
    // This channel has nothing plugged in and the mix has no reader. A reader on a single channel
    // output is enough to keep the whole mixer in block mode.
    Reader outReader(mixer.outSignal[4]);
    MarkUnwritten(mixer.outMix);
    mixer.Process(kBlock);
    EXPECT_FALSE(WroteSingleFrame(mixer.outMix));
}

TEST(DualMixer, PublishesBothMixersPortsAndRunsThemIndependently)
{
    // Two mixers of three channels each. In a port name the first number is the channel and the
    // one after the underscore the mixer, both counted from 1, so "inVolume2_1" is element 1 of
    // submixer 0.
    nd4::MultiMixer<2, 3> dual(kRate);
    nd4::MultiMixer<2, 3> second(kRate); // a second object finds the registry filled
    for (const char* name : {"inVolume1_1", "inVolume3_2", "inSignal2_1", "inSignal3_2", "outSignal1_1", "outMix_1",
                             "outMix_2", "inOutputLevel_2"})
    {
        EXPECT_NO_THROW(static_cast<void>(dual.GetIOIdByName(name))) << name;
    }
    EXPECT_EQ(&dual.GetOutputBuffer(dual.GetIOIdByName("outMix_2")), &dual.SubMixerAt(1).outMix);
    // The ids have to resolve to the ports of the object that is asked, so the second one must not
    // hand out the first one's members.
    EXPECT_EQ(&second.GetInputVar(second.GetIOIdByName("inVolume2_1")), &second.SubMixerAt(0).inVolume[1]);

    Source one(1.0f);
    one.Feed(dual.SubMixerAt(0).inSignal[0]);
    one.Feed(dual.SubMixerAt(1).inSignal[0]);
    // Only the second mixer's output gets a reader, so the first stays at one frame while the
    // second fills its block, although one call runs both.
    Reader reader(dual.SubMixerAt(1).outMix);
    MarkUnwritten(dual.SubMixerAt(0).outMix);
    MarkUnwritten(dual.SubMixerAt(1).outMix);
    dual.Process(kBlock);
    EXPECT_TRUE(WroteSingleFrame(dual.SubMixerAt(0).outMix));
    EXPECT_FALSE(WroteSingleFrame(dual.SubMixerAt(1).outMix));
    EXPECT_EQ(dual.SubMixerAt(0).outMix.samples[0], 1.0f);
    EXPECT_EQ(dual.SubMixerAt(1).outMix.samples[kBlock - 1], 1.0f);

    // A reset of the whole reaches both mixers: the volume applies without a ramp.
    dual.SubMixerAt(1).inVolume[0].value = 10.0f;
    // A ramp would start the next block at the old gain of 1; the expected 2 in sample 0 shows
    // that the reset was passed on.
    dual.Reset();
    dual.Process(kBlock);
    EXPECT_EQ(dual.SubMixerAt(1).outMix.samples[0], 2.0f);
}

TEST(DualMixer, SubMixersFollowTheOwnersRate)
{
    nd4::MultiMixer<2, 3> dual(48000.0f);
    // The submixers get the rate when the owner is built, and the owner has to pass on later
    // changes as well.
    EXPECT_EQ(dual.SubMixerAt(0).sampleRate, 48000.0f);
    dual.SetSampleRate(96000.0f);
    EXPECT_EQ(dual.SubMixerAt(1).sampleRate, 96000.0f);
}
