// The state-variable filter writes its first section's high-pass, band-pass and notch in full only while something
// reads them; unread, they hold the block's first sample, which is all a CV reader takes. Nothing else may change:
// the other outputs, the state, a cable plugged in later, and the mono input a stereo filter spreads to its second
// channel, whose outputs are then read from the first channel's.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "duredod4/modules/state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;
using Pair = nd4::MultiChannelStateVariableFilter<2>;

/** The same kernel set up alike twice, fed alike; only `read`'s extra outputs have readers from the start. */
struct Twins
{
    Pair unread{kRate};
    Pair read{kRate};
    Source left;
    Source right;
    Source fm;
    std::mt19937 random{5};

    Twins(float q, float fmAmount, bool stereo)
    {
        for (Pair* p : {&unread, &read})
        {
            p->inCutoff.value = 2.0f;
            p->inQ.value = q;
            p->inLPHPMix.value = 5.0f;
            p->inFMAmount.value = fmAmount;
            p->copyMonoToSecondChannel = true;
            p->channel1.inAudio.SetSource(&left.buffer);
            if (stereo)
            {
                p->channel2.inAudio.SetSource(&right.buffer);
            }
            if (fmAmount != 0.0f)
            {
                p->inFM.SetSource(&fm.buffer);
            }
        }
    }

    void Next(std::size_t frames)
    {
        std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
        for (std::size_t i = 0; i < frames; ++i)
        {
            left.buffer.samples[i] = noise(random);
            right.buffer.samples[i] = noise(random);
            fm.buffer.samples[i] = 0.3f * noise(random);
        }
        left.buffer.silentPrefix = right.buffer.silentPrefix = fm.buffer.silentPrefix = 0;
        unread.Process(frames);
        read.Process(frames);
    }
};

std::vector<nd4::OutputBuffer nd4::StateVariableFilter::*> Extras()
{
    return {&nd4::StateVariableFilter::outHighpass, &nd4::StateVariableFilter::outBandpass,
            &nd4::StateVariableFilter::outNotch};
}

/** The first sample in `[from, frames)` where the two outputs differ, or -1. */
int FirstDifference(const nd4::OutputBuffer& a, const nd4::OutputBuffer& b, std::size_t from, std::size_t frames)
{
    for (std::size_t i = from; i < frames; ++i)
    {
        if (a.samples[i] != b.samples[i])
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TEST(UnreadOutputs, StateVariableFilterWritesUnreadExtrasFirstSampleOnlyAndSoundsTheSame)
{
    struct Case
    {
        const char* name;
        float q;
        float fmAmount;
        bool stereo;
    };
    // Plain and with FM take the pair's staggered loop, self-oscillation the per-channel one; mono is spread.
    const Case cases[] = {
        {"plain", 1.0f, 0.0f, true},
        {"fm", 1.0f, 5.0f, true},
        {"self-oscillating", 7.0f, 0.0f, true},
        {"mono, spread", 1.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Twins twins(c.q, c.fmAmount, c.stereo);
        const std::size_t frames = BlockLength(kRate);
        std::deque<nd4::InputBuffer> readers(6);
        std::size_t r = 0;
        for (nd4::StateVariableFilter* channel : {&twins.read.channel1, &twins.read.channel2})
        {
            for (auto output : Extras())
            {
                readers[r++].SetSource(&(channel->*output));
            }
        }
        // A spread channel 2 is read while channel 1 is not: its outputs still get every sample.
        nd4::InputBuffer spreadReader;
        if (!c.stereo)
        {
            spreadReader.SetSource(&twins.unread.channel2.outBandpass);
        }

        for (int b = 0; b < 40; ++b)
        {
            SCOPED_TRACE(b);
            if (b == 20) // a cable into the unread high-pass: whole from its first block
            {
                readers.emplace_back().SetSource(&twins.unread.channel1.outHighpass);
            }
            twins.Next(frames);
            for (nd4::StateVariableFilter Pair::*channel : {&Pair::channel1, &Pair::channel2})
            {
                const nd4::StateVariableFilter& got = twins.unread.*channel;
                const nd4::StateVariableFilter& want = twins.read.*channel;
                EXPECT_EQ(FirstDifference(got.outAudio, want.outAudio, 0, frames), -1);
                EXPECT_EQ(FirstDifference(got.outLowpass, want.outLowpass, 0, frames), -1);
                for (auto output : Extras())
                {
                    EXPECT_EQ(FirstDifference(got.*output, want.*output, 0, 1), -1);
                }
            }
            const bool mono = !c.stereo;
            EXPECT_EQ(FirstDifference(twins.unread.channel2.outBandpass, twins.read.channel2.outBandpass, 0,
                                      mono ? frames : 1),
                      -1);
            if (b >= 20)
            {
                EXPECT_EQ(
                    FirstDifference(twins.unread.channel1.outHighpass, twins.read.channel1.outHighpass, 0, frames), -1);
            }
        }
        for (nd4::InputBuffer& reader : readers)
        {
            reader.ResetSource();
        }
        spreadReader.ResetSource();
    }
}
