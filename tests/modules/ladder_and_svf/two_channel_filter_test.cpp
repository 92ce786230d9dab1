// What the stereo filters share: the two channels' published ports, one set of controls read by both channels,
// the shared FM input, the combined clip LED, mono spreading and the channels following the parent's rate.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;

using Ladder = nd4::MultiChannelLadderFilter<2>;
using Svf = nd4::MultiChannelStateVariableFilter<2>;

// Checks each name against the port's byte distance from the start of `dsp`. An id is that offset,
// so the expected value comes from two addresses, and the port has to live inside the object
// itself, as the channels' ports do.
template <typename Dsp>
void ExpectPortsAt(Dsp& dsp, const std::vector<std::pair<std::string, const void*>>& ports)
{
    for (const auto& [name, port] : ports)
    {
        EXPECT_EQ(dsp.GetIOIdByName(name),
                  static_cast<nd4::IOId>(reinterpret_cast<const char*>(port) - reinterpret_cast<const char*>(&dsp)))
            << name;
    }
}

/** Sine blocks into channel 1 (and, when given, channel 2) of a two-channel filter. */
template <typename Dsp>
void RunSine(Dsp& dsp, Source* first, Source* second, std::size_t blocks)
{
    const std::size_t n = BlockLength(kRate);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        // A null source is skipped, but the block below still runs, so a filter with one channel
        // fed advances both.
        for (Source* source : {first, second})
        {
            if (source != nullptr)
            {
                for (std::size_t i = 0; i < n; ++i)
                {
                    // The phase runs on from block to block through b * n + i, so there is no step
                    // at a block edge. At 48 kHz, 0.05 rad per sample is 0.05 * 48000 / (2 pi),
                    // about 382 Hz. A new call starts again at phase zero.
                    source->buffer.samples[i] = 5.0f * std::sin(0.05f * static_cast<float>(b * n + i));
                }
                // The samples were written straight into the buffer, so its count of leading
                // silent samples must be cleared by hand to match them.
                source->buffer.silentPrefix = 0;
            }
        }
        dsp.Process(n);
    }
}

} // namespace

TEST(TwoChannelFilter, ChannelPortsArePublishedWithTheChannelNumber)
{
    Ladder ladder(kRate);
    // The channel number follows the port's name directly, with an underscore between them when
    // the name already ends in a digit: inAudio1, but outFilter24_1. Controls shared by both
    // channels keep their plain name.
    ExpectPortsAt(ladder, {{"inAudio1", &ladder.channel1.inAudio},
                           {"inFM1", &ladder.channel1.inFM},
                           {"outAudio1", &ladder.channel1.outAudio},
                           {"outFilter24_1", &ladder.channel1.outFilter24},
                           {"outFilter18_2", &ladder.channel2.outFilter18},
                           {"outFilter12_2", &ladder.channel2.outFilter12},
                           {"outFilter6_2", &ladder.channel2.outFilter6},
                           {"inAudio2", &ladder.channel2.inAudio},
                           {"inCutoff", &ladder.inCutoff},
                           {"inFMAmount", &ladder.inFMAmount},
                           {"outFilterClipLed", &ladder.outFilterClipLed},
                           {"inFM", &ladder.inFM}});
    Svf svf(kRate);
    ExpectPortsAt(svf, {{"inAudio1", &svf.channel1.inAudio},
                        {"outLowpass1", &svf.channel1.outLowpass},
                        {"outHighpass2", &svf.channel2.outHighpass},
                        {"outBandpass2", &svf.channel2.outBandpass},
                        {"outNotch1", &svf.channel1.outNotch},
                        {"inFM2", &svf.channel2.inFM},
                        {"inQ", &svf.inQ},
                        {"outFilterClip", &svf.outFilterClip}});
    // The channels' own controls stay private: the input level keeps its default.
    EXPECT_THROW(svf.GetIOIdByName("inAudioInAttenuator"), std::out_of_range);

    // A second object of each class finds the same registry.
    Ladder another(44100.0f);
    // Ids are offsets within the class, so they agree between objects whatever their address or
    // sample rate.
    EXPECT_EQ(another.GetIOIdByName("outAudio2"), ladder.GetIOIdByName("outAudio2"));
}

TEST(TwoChannelFilter, ChannelsFollowTheParentRateAndShareItsFMInput)
{
    Svf svf(96000.0f);
    EXPECT_EQ(svf.channel1.sampleRate, 96000.0f);
    EXPECT_EQ(svf.channel2.sampleRate, 96000.0f);
    // A rate set after construction has to reach the channels as well as the one given to the
    // constructor.
    svf.SetSampleRate(22050.0f);
    EXPECT_EQ(svf.channel1.sampleRate, 22050.0f);
    EXPECT_EQ(svf.channel2.sampleRate, 22050.0f);

    Source fm(1.0f);
    svf.inFM.SetSource(&fm.buffer);
    // Comparing the pointers shows that both channels read the cable's own samples, not a copy of
    // them.
    EXPECT_EQ(svf.channel1.inFM.Samples(), fm.buffer.samples);
    EXPECT_EQ(svf.channel2.inFM.Samples(), fm.buffer.samples);
}

TEST(TwoChannelFilter, AMonoInputIsSpreadToBothChannelsOnlyWhileTheSecondIsUnconnected)
{
    struct Case
    {
        bool first;
        bool second;
        bool spread;
    };
    for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        Svf svf(kRate);
        svf.copyMonoToSecondChannel = true;
        Source first;
        Source second; // connected but silent: still counts as connected
        if (c.first)
            svf.channel1.inAudio.SetSource(&first.buffer);
        if (c.second)
            svf.channel2.inAudio.SetSource(&second.buffer);
        // With both connected the second stays silent; with only the second connected it alone gets the sine.
        RunSine(svf, c.first ? &first : nullptr, c.first ? nullptr : &second, 40);
        // The filter's own list of copied outputs drives the check, through pointers to members
        // applied to both channels in turn.
        for (const nd4::OutputBuffer nd4::StateVariableFilter::*output : Svf::CopiedOutputs())
        {
            const nd4::OutputBuffer& one = svf.channel1.*output;
            const nd4::OutputBuffer& two = svf.channel2.*output;
            // Spreading needs all samples of the last block to match exactly; one differing sample
            // is enough to show that the channels ran apart.
            bool same = true;
            for (std::size_t i = 0; i < BlockLength(kRate); ++i)
            {
                same = same && one.samples[i] == two.samples[i];
            }
            EXPECT_EQ(same, c.spread);
        }
    }

    // Without the flag nothing is copied.
    Ladder ladder(kRate);
    Source first;
    ladder.channel1.inAudio.SetSource(&first.buffer);
    RunSine(ladder, &first, nullptr, 40);
    EXPECT_GT(std::fabs(ladder.channel1.outAudio.samples[0]), 0.1f);
    EXPECT_LT(std::fabs(ladder.channel2.outAudio.samples[0]), 1e-3f);
}

TEST(TwoChannelFilter, AKnobMoveReachesBothChannelsInTheSameBlockEachRampingFromItsOwnValue)
{
    Ladder ladder(kRate);
    Source dc(3.0f);
    ladder.channel1.inAudio.SetSource(&dc.buffer);
    ladder.channel2.inAudio.SetSource(&dc.buffer);
    ladder.inCutoff.value = 6.0f;
    ladder.inSlope.value = 0.0f;
    for (int b = 0; b < 200; ++b)
        ladder.Process(BlockLength(kRate));
    // After 200 blocks of constant input the output has levelled off, so one sample stands for the
    // level at an output gain of 0.
    const float settled = ladder.channel1.outAudio.samples[0];

    // Channel 2 last read the new value already, so only channel 1 ramps.
    ladder.inOutputGain.value = 1.0f;
    // The ramp starts from each channel's own last value. Setting channel 2's to the target leaves
    // it nothing to ramp, so it has the full gain from its first sample, while channel 1 still
    // starts at the old one. A gain of 1 doubles the level.
    ladder.channel2.inOutputGain.lastValue = 1.0f;
    ladder.Process(BlockLength(kRate));
    EXPECT_NEAR(ladder.channel1.outAudio.samples[0], settled, 0.01f);
    EXPECT_NEAR(ladder.channel2.outAudio.samples[0], 2.0f * settled, 0.01f);
    const std::size_t last = BlockLength(kRate) - 1;
    EXPECT_GT(ladder.channel1.outAudio.samples[last], 1.9f * settled);
}

TEST(TwoChannelFilter, TheLedShowsTheBrighterChannelAndFallsBackBlockByBlock)
{
    Svf svf(kRate);
    svf.inCutoff.value = 0.546f; // the test sine's 382 Hz
    // Q 3 gives a damping of 1 / 2^3, so the band-pass peak is about 8 times the input: the 5 V
    // sine would reach 40 V without the saturator, far beyond the 10 V where the LED starts to
    // light.
    svf.inQ.value = 3.0f;
    Source loud;
    svf.channel2.inAudio.SetSource(&loud.buffer);
    RunSine(svf, nullptr, &loud, 100);
    const float brightest = std::max(svf.channel1.outFilterClip.value, svf.channel2.outFilterClip.value);
    ASSERT_GT(brightest, 2.0f);
    EXPECT_EQ(svf.channel1.outFilterClip.value, 0.0f);
    // Channel 1 is dark, so a parent LED that read just the first channel, or averaged the two,
    // would fail here.
    EXPECT_EQ(svf.outFilterClip.value, brightest);

    svf.channel2.inAudio.ResetSource();
    // The band-pass must be back under 10 V before the fall is measured, or it would light the LED
    // again between blocks.
    for (int b = 0; b < 40; ++b) // the ringing dies away
        svf.Process(BlockLength(kRate));
    float previous = svf.outFilterClip.value;
    for (int b = 0; b < 10; ++b)
    {
        svf.Process(BlockLength(kRate));
        // With nothing relighting it, the LED loses 0.4 % per block; after the ten blocks about
        // 0.96 of the starting value is left.
        EXPECT_FLOAT_EQ(svf.outFilterClip.value, 0.996f * previous);
        previous = svf.outFilterClip.value;
    }
}

TEST(TwoChannelFilter, ResetAndTheAlternateEntryReachBothChannels)
{
    Ladder ladder(kRate);
    Source loud(20.0f);
    // A low cutoff makes the stages slow, so after the input goes they would still hold much of
    // their charge a block later if nothing cleared them.
    ladder.inCutoff.value = -2.0f;
    ladder.channel1.inAudio.SetSource(&loud.buffer);
    ladder.channel2.inAudio.SetSource(&loud.buffer);
    for (int b = 0; b < 100; ++b)
        ladder.Process(BlockLength(kRate));
    // The cables come out first, because a source still connected would charge the stages again in
    // the last block and hide whether they were cleared.
    ladder.channel1.inAudio.ResetSource();
    ladder.channel2.inAudio.ResetSource();
    ladder.ProcessAlternate(BlockLength(kRate));
    // This ordinary block brings whatever the stages still hold to the outputs, where the checks
    // below can see it.
    ladder.Process(BlockLength(kRate));
    EXPECT_LT(std::fabs(ladder.channel1.outFilter24.samples[0]), 1e-4f);
    EXPECT_LT(std::fabs(ladder.channel2.outFilter24.samples[0]), 1e-4f);
}
